#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "torv/geom/body.hpp"
#include "torv/model/naming.hpp"

// Shared by the naming, name matching and query units.
namespace torv::kest::model::naming_detail {

// A naming is read by face index only when the body is not empty and the
// naming has one list per face; otherwise the body counts as unnamed.
inline bool fits(const Naming& naming, const geom::Body& body) {
  return !body.isEmpty() && naming.faces.size() == static_cast<std::size_t>(body.faceCount());
}

// The rim list of an edge, or null when the naming has none for it.
inline const TagList* rimOf(const Naming& naming, int edge) {
  if (edge < 0 || static_cast<std::size_t>(edge) >= naming.rims.size()) return nullptr;
  const TagList& rim = naming.rims[static_cast<std::size_t>(edge)];
  return rim.empty() ? nullptr : &rim;
}

inline std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (const std::string& t : texts) {
    if (!out.empty()) out += separator;
    out += t;
  }
  return out;
}

inline void sortUnique(std::vector<std::string>& texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
}

}  // namespace torv::kest::model::naming_detail
