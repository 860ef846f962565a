#include "torv/geom/iges.hpp"

#include "body_queries.hpp"
#include "harness.hpp"
#include "input_file.hpp"
#include "kernel_setup.hpp"

// The input as an IGES file; an error is a sound answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  torv::fuzz::quietKernelOnce();
  static torv::fuzz::InputFile file(".igs");
  torv::fuzz::queryModel(torv::geom::iges::read(file.holding(data, size), {}));
  return 0;
}
