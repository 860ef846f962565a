#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"

// ACIS models as drawings carry them: SAB bytes or SAT text lines. Until the
// reader and writer are built this is their least form: nothing reads as a
// model, no body is written, and data pass through the drafting engine
// unchanged.
namespace torv::geom::acis {

// The display polylines of a model.
using Wireframe = std::vector<std::vector<math::Vector3>>;

// Parsed ACIS data. No data parse yet, so a model has no records: it moves
// nothing and writes nothing back.
class Model {
 public:
  // False for a model without records and for records it cannot move; the
  // model must then not be written back.
  [[nodiscard]] bool applyTransform(const math::Matrix4& matrix);
  // The data with their changes; empty for a model read from the other form.
  [[nodiscard]] std::vector<std::uint8_t> sabBytes() const;
  [[nodiscard]] std::vector<std::string> satLines() const;
};

// Each replaces the whole model; false when the data are not an ACIS model.
[[nodiscard]] bool parseSab(Model& model, const std::vector<std::uint8_t>& bytes);
[[nodiscard]] bool parseSat(Model& model, const std::vector<std::string>& lines);

// The body of SAB bytes when there are any, else of SAT lines. Code 9 for
// data that are not an ACIS model.
[[nodiscard]] core::Result<Body> toBody(const std::vector<std::uint8_t>& sab, const std::vector<std::string>& sat);
// The body as SAT lines, header first. Code 1 for an empty body, code 5 for
// a shape the writer cannot express.
[[nodiscard]] core::Result<std::vector<std::string>> fromBody(const Body& body);
// The SAT model as SAB bytes; no value when the lines do not convert, and
// then `error`, when given, receives why.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> satToSab(const std::vector<std::string>& lines,
                                                               std::string* error = nullptr);
// The polylines showing the model at `density` isolines per face: of the SAB
// bytes when they read, else of the SAT lines; none when neither reads.
[[nodiscard]] Wireframe wireframeOf(const std::vector<std::uint8_t>& sab, const std::vector<std::string>& sat,
                                    int density);

}  // namespace torv::geom::acis
