#include "torv/dwg/named_table.hpp"

#include <cctype>

namespace kdraw {

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const noexcept {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    // tolower in the "C" locale changes only A to Z; going through unsigned
    // char keeps bytes from 0x80 up after all ASCII.
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

}  // namespace kdraw
