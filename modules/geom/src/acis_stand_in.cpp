#include "torv/geom/acis.hpp"

#include "torv/core/error_codes.hpp"

// The least ACIS service the drafting engine can stand on: every answer is
// the one for data that do not read and bodies that cannot be written, so a
// drawing keeps its ACIS data byte for byte and no caller mistakes the
// missing reader for a model.
namespace torv::geom::acis {
bool Model::applyTransform(const math::Matrix4&) { return false; }

std::vector<std::uint8_t> Model::sabBytes() const { return {}; }

std::vector<std::string> Model::satLines() const { return {}; }

bool parseSab(Model& model, const std::vector<std::uint8_t>&) {
  model = Model{};
  return false;
}

bool parseSat(Model& model, const std::vector<std::string>&) {
  model = Model{};
  return false;
}

core::Result<Body> toBody(const std::vector<std::uint8_t>&, const std::vector<std::string>&) {
  return core::Error(core::code::notAcis, "not an ACIS model");
}

core::Result<std::vector<std::string>> fromBody(const Body& body) {
  if (body.isEmpty()) return core::refused("an empty body has no ACIS model");
  return core::Error(core::code::acisUnsupported, "ACIS models cannot be written yet");
}

std::optional<std::vector<std::uint8_t>> satToSab(const std::vector<std::string>&, std::string* error) {
  if (error) *error = "not a SAT file";
  return std::nullopt;
}

Wireframe wireframeOf(const std::vector<std::uint8_t>&, const std::vector<std::string>&, int) { return {}; }

}  // namespace torv::geom::acis
