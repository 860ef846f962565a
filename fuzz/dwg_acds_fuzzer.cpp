// Feeds arbitrary bytes to the DWG library's AcDs store reader, its reader of
// ACIS data in an object record and its shape-file name parser, and checks
// what must hold for any input: every model read is a binary model that the
// store's bytes could hold, and ACIS data ends with its marker or is empty.
//
// Input: the bytes of an AcDs store, also taken as an object's data stream
// and as a shape file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "torv/dwg/acis_data.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/object_record.hpp"
#include "torv/dwg/shape_files.hpp"

namespace {

void require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t copied = 0;
  for (const auto& [handle, bytes] : kdraw::dwg::readAcDsData(data, size)) {
    require(kdraw::dwg::isSabData(bytes));
    copied += bytes.size();
  }
  require(copied <= size);

  kdraw::dwg::ObjectRecord record;
  for (std::size_t i = 0; i < size; ++i) record.data.writeBits(data[i], 8);
  kdraw::dwg::ObjectReader reader(record, false);
  reader.dataEnd = reader.stringEnd = record.data.bitCount;
  std::vector<std::uint8_t> acis;
  reader.readAcisData(acis);
  require(acis.empty() || kdraw::dwg::endsWithAcisEndMarker(acis));
  require(acis.size() <= size);

  for (const auto& [number, name] : kdraw::parseShapeNames(data, size)) require(number > 0 && name.size() < size);
  return 0;
}
