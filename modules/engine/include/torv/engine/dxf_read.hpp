#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>

namespace torv::engine {
class Drawing;
}

// Reading text DXF files into a drawing.
namespace torv::io::dxf {

// Larger files are refused before anything is read.
inline constexpr std::uint64_t kMaxDxfBytes = 268435456;

// Thrown by a reader when the file asks for more than it can hold (a count
// beyond what is left of the input, a nesting too deep); the load turns it
// into its refusal text.
class DxfRejection : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the text DXF file into the drawing, on top of what it holds (callers
// hand a new drawing). Empty on success, else the reason. A file that is too
// large or cannot be opened leaves the drawing untouched; a refused file
// leaves a new, empty drawing in its place.
[[nodiscard]] std::string loadDxf(engine::Drawing& drawing, const std::filesystem::path& path);

// The same over an open stream holding `size` bytes; `folder` is where the
// file lies, searched for the shape files it names. For `loadDxf`, the fuzz
// harness and tests.
[[nodiscard]] std::string loadDxfStream(engine::Drawing& drawing, std::istream& in, std::uint64_t size,
                                        const std::filesystem::path& folder);

}  // namespace torv::io::dxf
