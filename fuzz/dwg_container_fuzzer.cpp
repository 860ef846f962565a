// Feeds arbitrary bytes to the DWG container readers: the LZ77 decompressor,
// the R2004-family page and section maps with every section they list, the
// CLASSES decoder of each release and the thumbnail picker, and checks what
// must hold for any input.
//
// Input: byte 0 sets the decompressor's destination length (times 97); the
// rest is the compressed stream. The whole input is also taken as a file
// image, a CLASSES section and a preview section.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/r2004_container.hpp"
#include "torv/dwg/read_dwg.hpp"

namespace {

using namespace kdraw;
using namespace kdraw::dwg;

void require(bool holds) {
  if (!holds) __builtin_trap();
}

void decompress(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(data[0]) * 97 + 1, 0xAA);
  decompressR2004(data + 1, size - 1, out.data(), out.size());
}

void container(const std::uint8_t* data, std::size_t size) {
  R2004Container c = readR2004Container(data, size);
  std::size_t fetched = 0;
  const std::vector<R2004SectionInfo> listed = c.sections;
  for (const R2004SectionInfo& info : listed) {
    if (++fetched > 16) break;
    const std::vector<std::uint8_t> section = readR2004Section(data, size, c, info.name);
    // The fetch takes the first description of that name.
    std::uint64_t expected = 0;
    for (const R2004SectionInfo& first : listed)
      if (first.name == info.name) {
        expected = first.size;
        break;
      }
    require(section.empty() || section.size() == expected);
  }
  require(c.assembledBytes <= 0x40000000);
}

void classes(const std::uint8_t* data, std::size_t size) {
  for (DwgVersion v : {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2007, DwgVersion::R2018}) {
    const DwgClasses decoded = decodeClasses(data, size, v);
    require(decoded.ok == !decoded.classes.empty());
    for (std::size_t k = 0; k < decoded.classes.size(); ++k) {
      const DwgClass& cls = decoded.classes[k];
      require(cls.classNumber == static_cast<std::int64_t>(500 + k));
      require(cls.isEntity == (cls.itemClassId == 0x1F2));
    }
  }
}

void preview(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> section(data, data + size);
  std::int32_t kind = -1;
  const std::vector<std::uint8_t> image = extractPreviewImage(section, kind);
  require(kind == 0 || kind == 2 || kind == 6);
  require(kind != 0 || image.empty());
  require(image.size() <= section.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  decompress(data, size);
  container(data, size);
  classes(data, size);
  preview(data, size);
  return 0;
}
