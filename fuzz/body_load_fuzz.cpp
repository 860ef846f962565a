#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "torv/geom/body_io.hpp"

#include "body_queries.hpp"
#include "harness.hpp"
#include "kernel_setup.hpp"

// Input: one byte of flags, then a saved-body record. The harness writes the
// record's hash itself, so that mutations get past the hash check to the
// kernel's shape reader (the check itself is the module tests' business).
// An error is a sound answer; a body that loads must survive what the flags
// ask: bit 0 every query, bit 1 saving it again and loading that record,
// which must succeed.
namespace {

constexpr std::uint8_t kQuery = 1, kSaveAgain = 2;
constexpr std::size_t kHashBytes = 8;

// FNV-1a 64, as the record stores it in its last eight bytes, little-endian.
void rehash(std::vector<std::uint8_t>& record) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const std::size_t end = record.size() - kHashBytes;
  for (std::size_t i = 0; i < end; ++i) hash = (hash ^ record[i]) * 0x100000001b3ULL;
  for (std::size_t i = 0; i < kHashBytes; ++i) record[end + i] = static_cast<std::uint8_t>(hash >> (8 * i));
}

void saveAndLoadAgain(const torv::geom::Body& body) {
  using namespace torv;
  const auto saved = geom::saveBody(body);
  if (core::isError(saved)) return;
  if (const auto again = geom::loadBody(core::valueOf(saved)); core::isError(again)) {
    std::fprintf(stderr, "A saved body does not load again: %s\n", core::errorOf(again).message.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torv;
  if (size < 1 + kHashBytes) return 0;
  fuzz::quietKernelOnce();
  const std::uint8_t flags = data[0];
  std::vector<std::uint8_t> record(data + 1, data + size);
  rehash(record);
  (void)geom::savedBodyInfo(record);
  const auto loaded = geom::loadBody(record);
  if (core::isError(loaded)) return 0;
  if (flags & kQuery) fuzz::queryBody(core::valueOf(loaded));
  if (flags & kSaveAgain) saveAndLoadAgain(core::valueOf(loaded));
  return 0;
}
