#pragma once

#include <cstddef>
#include <cstdint>

// The one entry of every harness here: libFuzzer calls it with each input,
// and the replay program calls it with each file named on its command line.
// Returns 0; a crash, a sanitizer report or an abort is the finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
