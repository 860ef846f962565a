/*
 * Turns an arrow name into a lookup key: ASCII upper case, one leading underscore dropped, and
 * CLOSEDFILLED made empty.
 */
#include "torv/engine/dim_style.hpp"

namespace torv::engine {

std::string arrowBlockKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  if (!key.empty() && key.front() == '_') key.erase(0, 1);
  if (key == "CLOSEDFILLED") key.clear();
  return key;
}

}  // namespace torv::engine
