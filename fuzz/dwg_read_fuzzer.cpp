// Feeds arbitrary bytes to the DWG reading entry as a whole file image and
// checks that every outcome is an answer: a failure always carries a message
// and a success none.
//
// Input: the file image.

#include <cstddef>
#include <cstdint>

#include "torv/dwg/database.hpp"
#include "torv/dwg/read_dwg.hpp"

namespace {

void require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kdraw::Database db;
  const kdraw::DwgReadResult result = kdraw::readDwgBytes(data, size, db);
  require(result.ok == result.message.empty());
  if (!result.ok) require(db.headerString("$ACADVER", "") == "AC1027");
  return 0;
}
