#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/object_frame.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/version.hpp"

// The variables of a DIMSTYLE record (the record itself is read by
// decodeTableRecord) and the handle-valued ones, which the building step
// names.
namespace kdraw::dwg {

// The eight handle-valued variables of a dimension style; 0 where the list
// has none.
struct DimStyleRefs {
  bool ok = false;  // the list holds at least the five style and block references
  std::uint64_t textStyle = 0;    // DIMTXSTY
  std::uint64_t leaderBlock = 0;  // DIMLDRBLK
  std::uint64_t arrowBlock = 0;   // DIMBLK
  std::uint64_t arrowBlock1 = 0;  // DIMBLK1
  std::uint64_t arrowBlock2 = 0;  // DIMBLK2
  std::uint64_t linetype = 0;     // DIMLTYPE, R2007 and later
  std::uint64_t extLinetype1 = 0;  // DIMLTEX1
  std::uint64_t extLinetype2 = 0;  // DIMLTEX2
  std::vector<DwgEed> eed;        // the record's extended data
};

// The numeric, flag and colour variables in file order into `values` under
// their upper-case names (57 before R2007, 63 in R2007, 66 from R2010), then
// the trailing bit. Colours of the R2004 form (`r2004Colours`) take their
// names through `texts`.
void readDimStyleValues(BitReader& data, const TextSource& texts, std::map<std::string, double>& values, bool r2007,
                        bool r2010, bool r2004Colours);

// The references of a DIMSTYLE object by their place after its owner,
// reactors, extension dictionary and external-reference block; ok false for
// any other object or a list too short. Nothing checks where the data ends.
[[nodiscard]] DimStyleRefs readDimStyleHandles(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                               DwgVersion version);

}  // namespace kdraw::dwg
