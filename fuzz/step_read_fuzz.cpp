#include "torv/geom/step.hpp"

#include "body_queries.hpp"
#include "harness.hpp"
#include "input_file.hpp"
#include "kernel_setup.hpp"

// The input as a STEP file; an error is a sound answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  torv::fuzz::quietKernelOnce();
  static torv::fuzz::InputFile file(".stp");
  torv::fuzz::queryModel(torv::geom::step::read(file.holding(data, size), {}));
  return 0;
}
