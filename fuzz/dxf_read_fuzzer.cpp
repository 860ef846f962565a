#include <cstdio>
#include <cstdlib>
#include <istream>
#include <streambuf>
#include <string>

#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"

#include "harness.hpp"

// Input: the text of a DXF file, read from memory through the reader's
// stream entry. Every answer is either success or one of its refusals, and
// no load leaves anything in the thread's reader state.
namespace {

[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// The input bytes as a stream, without a copy.
class BytesBuffer : public std::streambuf {
 public:
  BytesBuffer(const std::uint8_t* data, std::size_t size) {
    char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
    setg(begin, begin, begin + size);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torv;
  static const std::uint8_t none = 0;
  BytesBuffer buffer(size == 0 ? &none : data, size);
  std::istream in(&buffer);
  engine::Drawing drawing;
  const std::string failure = io::dxf::loadDxfStream(drawing, in, size, {});
  if (!failure.empty() && failure.rfind("DXF file rejected", 0) != 0) finding("An unexpected answer", failure);
  const io::dxf::DxfReadState& state = io::dxf::readState();
  if (!state.headerDimValues.empty() || !state.dictionaries.empty() || !state.currentLayerName.empty()) {
    finding("A load left its reader state behind", failure);
  }
  return 0;
}
