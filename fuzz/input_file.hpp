#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace torv::fuzz {

// The readers of exchange files take a path, so each input goes through one
// file in the temp folder, named by the process so that parallel fuzzing
// jobs keep apart; removed when the process ends normally.
class InputFile {
 public:
  explicit InputFile(const char* extension)
      : path_(std::filesystem::temp_directory_path() /
              ("quorvane-fuzz-" + std::to_string(::getpid()) + extension)) {}
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The path now holding exactly these bytes.
  const std::filesystem::path& holding(const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path_;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace torv::fuzz
