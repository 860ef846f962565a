#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The shape numbers and names of compiled shape files (".shx"); their
// drawing codes are not read.
namespace kdraw {

// The text with ASCII letters upper-cased byte by byte.
[[nodiscard]] std::string toUpperCopy(std::string_view text);

// The path of a shape file: the name itself (".shx" added when it has no
// extension), else its file name in each folder in order; empty when none
// exists. Where a folder holds no file of exactly that name, one that
// matches without regard to ASCII case is taken.
[[nodiscard]] std::filesystem::path findShapeFile(const std::string& name,
                                                  const std::vector<std::filesystem::path>& folders);

// Shape number to upper-case name from the bytes of a shape file; empty for
// any other kind of file. A truncated index or definition area keeps the
// names read before the cut.
[[nodiscard]] std::map<std::int32_t, std::string> parseShapeNames(const std::uint8_t* data, std::size_t size);

// The same from a file; empty when it is not a regular file of at most
// 16 MiB or cannot be read.
[[nodiscard]] std::map<std::int32_t, std::string> readShapeNames(const std::filesystem::path& path);

}  // namespace kdraw
