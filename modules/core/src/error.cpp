/*
 * Wraps a name in double quotes for messages, leaving its characters unchanged.
 */
#include "torv/core/error.hpp"

namespace torv::core {

std::string quoted(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '"';
  out += name;
  out += '"';
  return out;
}

}  // namespace torv::core
