#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "torv/geom/acis.hpp"

// Converting one SAT record to SAB: SAT does not say whether a number is an
// integer, a double or an enumeration value, so each record type is read by
// its layout, field kind by field kind, and every kind writes its own tag.
namespace torv::geom::acis::detail {

// The first mismatch in a record; the conversion of the whole data stops.
struct ConvFail {
  std::string message;
};

class RecordConverter {
 public:
  const std::vector<Token>& tokens;
  // Tokens taken so far, the offending one included after a failure.
  std::size_t position = 0;
  std::int32_t version = 0;
  std::vector<std::uint8_t>& output;

  RecordConverter(const std::vector<Token>& tokens, std::int32_t version, std::vector<std::uint8_t>& output)
      : tokens(tokens), version(version), output(output) {}

  // Header and fields of a record of this type, every token used.
  void record(std::string_view type);

  // Field kinds: each takes its tokens and writes their tagged form.
  void pointer();
  std::int32_t integer();
  void number();
  void numbers(std::int64_t count);
  void point();
  void vector();
  void logical();
  std::string identifier();
  void bound();
  void bounds(int count);
  std::int32_t enumeration();
  std::int32_t form();
  std::string string();

  // Peeks, which take nothing.
  [[nodiscard]] bool more() const noexcept { return position < tokens.size(); }
  [[nodiscard]] bool nextIs(TokenKind kind) const noexcept { return more() && tokens[position].kind == kind; }
  // 0 before B-spline data ("nubs", "nurbs", "nullbs"), else a form taken.
  std::int32_t formPeek();

  // Geometry sub-records.
  std::int64_t knotList(std::int64_t count);
  void discontinuities();
  void approximation();
  void bsCurve(int dimension);
  void bsSurface();
  void curve();
  void surface();
  void law();
  void subtypeBlock();
  void intCurData(std::string_view layout);

 private:
  const Token& take();
  [[noreturn]] static void fail(std::string message);
  void fields(std::string_view type);
  void attribute(std::string_view type);
  void eyeRefinement();
  void triple(std::uint8_t tag);
  void writeString(std::string_view text);
  void subtypeFields(std::string_view name, std::string_view layout);
  void splineTail();
  void blendSide();
  void vblSurface();
  void skinOrLoft(bool skin);

  int depth_ = 0;
};

}  // namespace torv::geom::acis::detail
