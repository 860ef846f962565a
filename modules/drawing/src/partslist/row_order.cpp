#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "torv/drawing/parts_list.hpp"

namespace torv::kest::drawing::detail {
namespace {

// The whole cell as a decimal number: no "+", no spaces, no hexadecimal,
// nothing out of a double's range. from_chars would also take "nan(...)",
// which is no plain word.
std::optional<double> numberIn(const std::string& cell) {
  if (cell.empty() || cell.front() == '+' || cell.find('(') != std::string::npos) return std::nullopt;
  double value = 0;
  const char* end = cell.data() + cell.size();
  const auto [stop, error] = std::from_chars(cell.data(), end, value, std::chars_format::general);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

struct Keyed {
  std::optional<double> number;
  PartsListRow row;
};

bool ascendsBefore(const Keyed& a, const Keyed& b, const std::string& cellA, const std::string& cellB) {
  if (a.number && b.number) return *a.number < *b.number;
  return cellA < cellB;
}

}  // namespace

void sortRowsByCell(std::vector<PartsListRow>& rows, std::size_t column, bool descending) {
  static const std::string kNone;
  const auto cellOf = [column](const Keyed& k) -> const std::string& {
    return column < k.row.cells.size() ? k.row.cells[column] : kNone;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  for (auto& row : rows) {
    const std::string& cell = column < row.cells.size() ? row.cells[column] : kNone;
    keyed.push_back({numberIn(cell), std::move(row)});
  }
  const auto goesBefore = [&](const Keyed& a, const Keyed& b) {
    return descending ? ascendsBefore(b, a, cellOf(b), cellOf(a)) : ascendsBefore(a, b, cellOf(a), cellOf(b));
  };
  // Bottom-up merge sort: a right-hand row moves ahead only when it goes
  // strictly before the left-hand one, so equal rows keep their order.
  std::vector<Keyed> scratch(keyed.size());
  for (std::size_t width = 1; width < keyed.size(); width *= 2) {
    for (std::size_t lo = 0; lo < keyed.size(); lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, keyed.size());
      const std::size_t hi = std::min(lo + 2 * width, keyed.size());
      std::size_t i = lo, j = mid, out = lo;
      while (i < mid && j < hi) scratch[out++] = std::move(goesBefore(keyed[j], keyed[i]) ? keyed[j++] : keyed[i++]);
      while (i < mid) scratch[out++] = std::move(keyed[i++]);
      while (j < hi) scratch[out++] = std::move(keyed[j++]);
    }
    keyed.swap(scratch);
  }
  rows.clear();
  for (auto& k : keyed) rows.push_back(std::move(k.row));
}

}  // namespace torv::kest::drawing::detail
