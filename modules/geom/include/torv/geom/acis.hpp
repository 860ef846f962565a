#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"

// ACIS models as drawings carry them: SAB bytes or SAT text lines, parsed into
// one generic form that keeps every record's tokens and byte range, so that a
// record can be read by position and single records rewritten in place.
namespace torv::geom::acis {

// The display polylines of a model.
using Wireframe = std::vector<std::vector<math::Vector3>>;

enum class TokenKind : std::uint8_t { Number = 0, Pointer = 1, Word = 2, String = 3, SubtypeBegin = 4, SubtypeEnd = 5 };

struct Token {
  TokenKind kind = TokenKind::Number;
  double number = 0;
  // A record index for a Pointer; -1 for every other kind.
  std::int64_t pointer = -1;
  // The text of a Word or a String; empty for the other kinds.
  std::string text;
  // Words only. From SAT a finite interval bound "F" reads true, so that
  // bounds read alike from both forms; test logicals written "F" by text.
  bool truth = false;
  // The SAB tag the token came from; 0 from SAT.
  std::uint8_t tag = 0;
};

struct Record {
  // The type-name chain, most derived first: "tcoedge-coedge".
  std::string type;
  // Everything after the type name up to the terminator, header included.
  std::vector<Token> tokens;
  // Byte range in Model::bytes: the type name up to just past the terminator.
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

// A point p maps to scale * (p * matrix) + translation, p a row vector.
struct Transform {
  std::array<std::array<double, 3>, 3> matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<double, 3> translation{0, 0, 0};
  double scale = 1;

  [[nodiscard]] math::Vector3 apply(const math::Vector3& p) const noexcept;
  // Column j is row j of the matrix times the scale; the translation is not scaled.
  [[nodiscard]] math::Matrix4 asMatrix() const noexcept;
};

class Model {
 public:
  bool binary = false;
  // 0 when the header does not start with a number.
  std::int32_t version = 0;
  // Leading tokens of every record that form its header (1 to 3).
  std::int32_t headerTokens = 1;
  // The SAB bytes, or the SAT lines each followed by "\n".
  std::vector<std::uint8_t> bytes;
  std::int64_t recordsBegin = 0;
  // The end marker's offset, or the size of the bytes when there was none.
  std::int64_t recordsEnd = 0;
  // A record's index is the number other records point to it by.
  std::vector<Record> records;
  // Per record: empty for unchanged, else the bytes written in its place.
  std::vector<std::vector<std::uint8_t>> replaced;
  // Whole new records, written just before the end marker.
  std::vector<std::vector<std::uint8_t>> appended;

  // Sets the header size and sizes `replaced`; false without records.
  bool finishParse();

  // Makes every body follow the matrix. False when nothing could be done;
  // the model then has no changes.
  [[nodiscard]] bool applyTransform(const math::Matrix4& matrix);
  // The data with their changes; empty for a model read from the other form.
  [[nodiscard]] std::vector<std::uint8_t> sabBytes() const;
  [[nodiscard]] std::vector<std::string> satLines() const;
  [[nodiscard]] std::vector<std::uint8_t> spliced() const;
};

namespace detail {

// Every record lookup goes through a view; out-of-range indices read as none.
struct View {
  const Model* model = nullptr;
  std::int32_t headerTokens = 1;

  explicit View(const Model& m) : model(&m), headerTokens(m.headerTokens) {}

  // The tokens after the record's header ("transform" has at most 2).
  [[nodiscard]] std::span<const Token> fields(const Record& record) const noexcept;
  [[nodiscard]] std::vector<std::int64_t> pointers(const Record& record) const;
  // Pointer field i, or -1 when there are fewer.
  [[nodiscard]] std::int64_t pointer(const Record& record, std::size_t i) const noexcept;
  // Numbers among the fields up to the first subtype block, at most `max`.
  [[nodiscard]] std::vector<double> numbers(const Record& record, std::size_t max) const;
  // None unless `index` is a body; the identity when it has no usable transform.
  [[nodiscard]] std::optional<Transform> bodyTransform(std::int64_t index) const;
};

}  // namespace detail

// Each replaces the whole model; false when the data are not an ACIS model.
[[nodiscard]] bool parseSab(Model& model, const std::vector<std::uint8_t>& bytes);
[[nodiscard]] bool parseSat(Model& model, const std::vector<std::string>& lines);

// Read-only lookups; a broken chain of pointers gives none or -1.
[[nodiscard]] const Record* recordAt(const detail::View& view, std::int64_t index) noexcept;
[[nodiscard]] std::optional<math::Vector3> vertexPoint(const detail::View& view, std::int64_t index);
[[nodiscard]] std::int64_t bodyOfFace(const detail::View& view, std::int64_t face) noexcept;
[[nodiscard]] std::int64_t bodyOfEdge(const detail::View& view, const Record& edge) noexcept;

struct BodyTransforms {
  std::map<std::int64_t, Transform> transforms;
  std::int64_t firstBody = -1;

  // Every body of the model with its transform.
  [[nodiscard]] static BodyTransforms of(const detail::View& view);
  // The body's transform, else the first body's, else the identity.
  [[nodiscard]] Transform lookup(std::int64_t body) const;
};

// Takes numbers in order from a record's fields, never past a subtype block;
// once a read comes up short, `ok` stays false.
struct TokenCursor {
  std::span<const Token> tokens;
  std::size_t position = 0;
  bool ok = true;

  TokenCursor(const detail::View& view, const Record& record) : tokens(view.fields(record)) {}

  [[nodiscard]] double readNumber() noexcept;
  [[nodiscard]] math::Vector3 readVector3() noexcept;
  // Skips to the next word; a finite bound ("F") takes the number after it,
  // an infinite one ("I") leaves `bound` as it was.
  void readBound(double& bound) noexcept;
};

// What a drawing needs to tell whether a solid's placement still matches its data.
struct ModelSummary {
  // The first body's transform as a matrix.
  math::Matrix4 frame;
  std::int32_t faces = 0;
  std::int32_t edges = 0;
  std::int32_t vertices = 0;
  // The box of the model's points; all 0 without points.
  math::Vector3 lower;
  math::Vector3 upper;
};

// None for a model without a body.
[[nodiscard]] std::optional<ModelSummary> summarizeModel(const Model& model);
// Of the SAB bytes when they parse, else of the SAT lines; none when neither does.
[[nodiscard]] std::optional<ModelSummary> summarizeAcis(const std::vector<std::uint8_t>& sab,
                                                        const std::vector<std::string>& sat);
// The same as a file keeps it beside the data it describes: of the SAB
// bytes when there are any, else of the SAT lines, with the identity frame
// for a model without a body. None when the data do not read or the first
// body's transform record holds too few numbers.
[[nodiscard]] std::optional<ModelSummary> modelFrame(const std::vector<std::uint8_t>& sab,
                                                     const std::vector<std::string>& sat);

// The SAT model as SAB bytes; no value when the lines do not convert, and
// then `error`, when given, receives why.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> satToSab(const std::vector<std::string>& lines,
                                                               std::string* error = nullptr);

// One whole "transform" record with a header of `header` (1 or 2) tokens.
[[nodiscard]] std::vector<std::uint8_t> transformRecord(const Transform& transform, int header, bool binary);
// The record's bytes with pointer field `ordinal` (after the header) set to
// `index`; empty when there is no such pointer.
[[nodiscard]] std::vector<std::uint8_t> withPointer(const Model& model, const Record& record, std::size_t ordinal,
                                                    std::int64_t index);
// Of nine numbers given row by row.
[[nodiscard]] double determinant3(const std::array<std::array<double, 3>, 3>& m) noexcept;

// The body of SAB bytes when there are any, else of SAT lines. Code 9 for
// data that are not an ACIS model.
[[nodiscard]] core::Result<Body> toBody(const std::vector<std::uint8_t>& sab, const std::vector<std::string>& sat);
// The body as SAT lines, header first. Code 1 for an empty body, code 5 for
// a shape the writer cannot express.
[[nodiscard]] core::Result<std::vector<std::string>> fromBody(const Body& body);

}  // namespace torv::geom::acis
