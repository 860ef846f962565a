#include "torv/dwg/read_steps.hpp"

// The header steps and the R2007 container arrive one by one; until then
// each step does the part that the reading entry relies on.
namespace kdraw {

void applyHeaderValues(Database&, std::span<const std::uint8_t>, DwgVersion, DwgReadResult&) {}

void applyHeaderHandles(Database&, std::span<const std::uint8_t>, DwgVersion, const SymbolNames&) {}

void applyTemplateMeasurement(Database&, std::span<const std::uint8_t>, DwgVersion) {}

void applyAcDsData(Database&, std::span<const std::uint8_t>) {}

DwgReadResult decodeR2007(const std::uint8_t* /*data*/, std::uint64_t /*size*/, Database& /*database*/,
                          DwgReadResult result) {
  result.message = "could not decode the R2007 section directory";
  return result;
}

}  // namespace kdraw
