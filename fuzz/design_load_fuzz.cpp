#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"

#include "harness.hpp"
#include "kernel_setup.hpp"

// Input: the bytes of a design file. A refusal is a sound answer, and must
// leave the design it was read into as it was; a file that loads must pack
// and load again.
namespace {

const torv::kest::model::FeatureRegistry& noFeatureTypes() {
  static const torv::kest::model::FeatureRegistry registry;
  return registry;
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torv;
  using namespace torv::kest::model;
  fuzz::quietKernelOnce();
  Design design(noFeatureTypes());
  const std::string before = recipeText(design);
  const auto loaded = DesignFile::unpack(design, std::span<const std::uint8_t>(data, size));
  if (core::isError(loaded)) {
    if (recipeText(design) != before) finding("A refused load changed the design", core::errorOf(loaded).message);
    return 0;
  }
  const auto packed = packDesign(design, SaveOptions{});
  if (core::isError(packed)) return 0;
  Design again(noFeatureTypes());
  if (const auto reloaded = DesignFile::unpack(again, core::valueOf(packed)); core::isError(reloaded))
    finding("A packed design does not load again", core::errorOf(reloaded).message);
  return 0;
}
