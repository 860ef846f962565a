#include <string>
#include <vector>

#include "torv/geom/acis.hpp"

#include "harness.hpp"
#include "kernel_setup.hpp"

// Input: the same bytes as SAB data and, split at line feeds, as SAT lines,
// each read into a body. Any answer is fine; a crash or a hang is a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  torv::fuzz::quietKernelOnce();
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(static_cast<char>(data[i]));
  }
  (void)torv::geom::acis::toBody(bytes, {});
  (void)torv::geom::acis::toBody({}, lines);
  return 0;
}
