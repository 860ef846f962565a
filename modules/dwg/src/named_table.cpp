#include "torv/dwg/named_table.hpp"

namespace kdraw {
namespace {

// What tolower does in the "C" locale, whatever locale the process has
// adopted: a map's order must not change while it is in use.
unsigned lowered(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const noexcept {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned x = lowered(a[i]);
    const unsigned y = lowered(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

}  // namespace kdraw
