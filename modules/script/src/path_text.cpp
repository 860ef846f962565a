/*
 * Copies the path's generic UTF-8 form byte for byte into a std::string, then turns every
 * backslash into a forward slash.
 */
#include "path_text.hpp"

#include <algorithm>

namespace torv::kest::script {

std::string genericPathText(const std::filesystem::path& path) {
  const auto text = path.generic_u8string();
  std::string out(text.begin(), text.end());
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace torv::kest::script
