#include "torv/core/error_codes.hpp"
#include "torv/geom/acis.hpp"

// The least body reader and writer the drafting engine can stand on: every
// answer is the one for data that do not read as a body and bodies that
// cannot be written, so a drawing keeps its ACIS data byte for byte.
namespace torv::geom::acis {

core::Result<std::vector<std::string>> fromBody(const Body& body) {
  if (body.isEmpty()) return core::refused("an empty body has no ACIS model");
  return core::Error(core::code::acisUnsupported, "ACIS models cannot be written yet");
}

}  // namespace torv::geom::acis
