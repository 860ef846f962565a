#pragma once

// How this library and the STEP and IGES reader program talk: the program's
// arguments, and its answer (the model it read, or the error of its read),
// which it writes to descriptor `kAnswerDescriptor`.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exchange_read.hpp"
#include "torv/core/result.hpp"
#include "torv/geom/step_model.hpp"

namespace torv::geom::step {

inline constexpr int kAnswerDescriptor = 3;

// What the program is asked to read, and the limits it sets itself first.
struct ReaderRequest {
  Exchange format = Exchange::step;
  double lengthUnit = 1;
  bool heal = false;
  // Bytes of address space; 0 sets no limit.
  std::uint64_t addressSpace = 0;
  std::uint64_t cpuSeconds = 0;
  std::filesystem::path file;
};

// The program's arguments after its name, in the order `parseRequest` reads them.
[[nodiscard]] std::vector<std::string> requestArguments(const ReaderRequest& request);
// Nothing unless the arguments are exactly those of a request.
[[nodiscard]] std::optional<ReaderRequest> parseRequest(std::span<const char* const> arguments);

// A model whose bodies cannot be saved is answered with that error.
[[nodiscard]] std::vector<std::uint8_t> encodeAnswer(const core::Result<Model>& read);
// Nothing unless the bytes are one whole, sound answer: every count is
// checked against the bytes left, every body record is loaded and checked,
// and every instance refers to exactly one part or assembly of the model.
[[nodiscard]] std::optional<core::Result<Model>> decodeAnswer(std::span<const std::uint8_t> bytes);

}  // namespace torv::geom::step
