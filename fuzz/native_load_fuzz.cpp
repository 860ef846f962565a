#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "torv/engine/drawing.hpp"
#include "torv/engine/native_file.hpp"

#include "harness.hpp"
#include "input_file.hpp"

// Input: the bytes of a native drawing file. A refusal is a sound answer; a
// drawing that loads must save, and what it saves must load again.
namespace {

[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torv;
  static fuzz::InputFile input(".kxcad");
  static fuzz::InputFile output(".saved.kxcad");
  engine::Drawing drawing;
  if (!io::native::loadNative(drawing, input.holding(data, size)).empty()) return 0;
  const std::filesystem::path& saved = output.holding(nullptr, 0);
  // A drawing holding a number that is not finite is refused, soundly.
  const std::string failure = io::native::saveNative(drawing, saved);
  if (!failure.empty()) {
    if (failure.rfind("Save error: the drawing holds a number that is not finite", 0) == 0) return 0;
    finding("A loaded drawing does not save", failure);
  }
  engine::Drawing again;
  if (const std::string reloaded = io::native::loadNative(again, saved); !reloaded.empty())
    finding("A saved drawing does not load again", reloaded);
  return 0;
}
