#include "torv/core/platform.hpp"
#include "torv/interop/sketch_import.hpp"

namespace torv::kest::interop::detail {

std::string lowercased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string pathText(const std::filesystem::path& path) { return core::platform::pathText(path); }

}  // namespace torv::kest::interop::detail
