#pragma once

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// Builds DXF text for tests pair by pair, so that every input file a test
// reads is written here, in the open, line by line.
namespace torv::io::dxf::testing {

class DxfTextWriter {
 public:
  // A code line and a value line, each ended by `lineEnd`.
  DxfTextWriter& pair(std::int32_t code, std::string_view value) {
    text_ += std::to_string(code);
    text_ += lineEnd_;
    text_ += value;
    text_ += lineEnd_;
    return *this;
  }
  // Reals in their shortest form that reads back exactly.
  DxfTextWriter& pair(std::int32_t code, double value) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return pair(code, std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));
  }
  DxfTextWriter& pair(std::int32_t code, int value) { return pair(code, std::string_view(std::to_string(value))); }
  DxfTextWriter& pair(std::int32_t code, const char* value) { return pair(code, std::string_view(value)); }
  // One line exactly as given, for code lines a writer would never write.
  DxfTextWriter& line(std::string_view text) {
    text_ += text;
    text_ += lineEnd_;
    return *this;
  }

  DxfTextWriter& section(std::string_view name) { return pair(0, "SECTION").pair(2, name); }
  DxfTextWriter& endSection() { return pair(0, "ENDSEC"); }
  DxfTextWriter& endOfFile() { return pair(0, "EOF"); }
  // A HEADER variable: its name pair; the value pairs follow.
  DxfTextWriter& variable(std::string_view name) { return pair(9, name); }

  // Lines written after this end with `ending` ("\r\n" for a file from a
  // system that ends lines so).
  DxfTextWriter& lineEnding(std::string_view ending) {
    lineEnd_ = ending;
    return *this;
  }

  [[nodiscard]] const std::string& text() const noexcept { return text_; }
  void writeTo(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text_;
  }

 private:
  std::string text_;
  std::string lineEnd_ = "\n";
};

}  // namespace torv::io::dxf::testing
