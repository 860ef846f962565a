/*
 * Classifies group codes by value kind through an ordered table of inclusive ranges, and converts
 * between group-code values and xrecord items.
 */
#include "torv/dwg/group_codes.hpp"

namespace kdraw {
namespace {

// An inclusive code range and the value kind it maps to.
struct CodeRange {
  std::int32_t first;
  std::int32_t last;
  int kind;
};

// Tested in order; the extended-data codes follow the table.
constexpr CodeRange kRanges[] = {
    {5, 5, groupkind::handle},       {105, 105, groupkind::handle},    {0, 9, groupkind::text},
    {10, 39, groupkind::point},      {40, 59, groupkind::real},        {60, 79, groupkind::int16},
    {80, 89, groupkind::invalid},    {90, 99, groupkind::int32},       {100, 102, groupkind::text},
    {103, 109, groupkind::invalid},  {110, 149, groupkind::real},      {150, 159, groupkind::invalid},
    {160, 169, groupkind::int64},    {170, 179, groupkind::int16},     {180, 209, groupkind::invalid},
    {210, 239, groupkind::real},     {240, 269, groupkind::invalid},   {270, 279, groupkind::int16},
    {280, 289, groupkind::int8},     {290, 299, groupkind::boolean},   {300, 309, groupkind::text},
    {310, 319, groupkind::binary},   {320, 369, groupkind::handle},    {370, 389, groupkind::int16},
    {390, 399, groupkind::handle},   {400, 409, groupkind::int16},     {410, 419, groupkind::text},
    {420, 429, groupkind::int32},    {430, 439, groupkind::text},      {440, 459, groupkind::int32},
    {460, 469, groupkind::real},     {470, 479, groupkind::text},      {480, 481, groupkind::handle},
    {999, 999, groupkind::text},     {1004, 1004, groupkind::binary},  {1005, 1005, groupkind::handle},
    {1000, 1009, groupkind::text},   {1010, 1013, groupkind::point},   {1014, 1059, groupkind::real},
    {1060, 1070, groupkind::int16},  {1071, 1071, groupkind::int32},
};

}  // namespace

// The first matching range wins, so 5 is a handle although 0 to 9 is text, and 1005 is a handle
// inside the 1000 to 1009 text range. Negative codes and gaps such as 482 to 998 are invalid.
int groupCodeKind(std::int32_t code) noexcept {
  if (code < 0) return groupkind::invalid;
  for (const CodeRange& range : kRanges)
    if (code >= range.first && code <= range.last) return range.kind;
  return groupkind::invalid;
}

// Copies each value in order, with the item's last field set to 0.
std::vector<xrecord::Item> toXrecordItems(const std::vector<GroupCodeValue>& values) {
  std::vector<xrecord::Item> items;
  items.reserve(values.size());
  for (const GroupCodeValue& v : values) items.push_back({v.code, v.text, v.x, v.y, v.z, v.integer, 0});
  return items;
}

// Drops every item whose code is of the handle kind, so a round trip through toXrecordItems loses
// those values.
std::vector<GroupCodeValue> fromXrecordItems(const std::vector<xrecord::Item>& items) {
  std::vector<GroupCodeValue> values;
  values.reserve(items.size());
  for (const xrecord::Item& item : items)
    if (groupCodeKind(item.code) != groupkind::handle)
      values.push_back({item.code, item.text, item.x, item.y, item.z, item.integer});
  return values;
}

}  // namespace kdraw
