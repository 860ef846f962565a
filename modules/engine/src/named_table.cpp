/*
 * Compares names without regard to case, folding only ASCII A to Z, so order and equality stay the
 * same under any process locale, and bytes above 127 compare as unsigned values.
 */
#include "torv/engine/named_table.hpp"

namespace torv::engine {
namespace {

// ASCII only: the C locale's lower case, whatever the process locale.
constexpr unsigned char lower(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

}  // namespace

bool CaseFreeLess::operator()(std::string_view a, std::string_view b) const noexcept {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = lower(a[i]), y = lower(b[i]);
    if (x != y) return x < y;
  }
  // When one name is a prefix of the other, case aside, the shorter sorts first, so "ab" comes
  // before "ABC".
  return a.size() < b.size();
}

bool equalsCaseFree(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace torv::engine
