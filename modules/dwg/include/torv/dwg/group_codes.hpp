#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Group-code value lists: the items of xrecords and the data the library
// keeps to rewrite unchanged.
namespace kdraw {

// One item of a group-code list the library keeps; a single real is in x.
struct GroupCodeValue {
  std::int32_t code = 0;
  std::string text;
  double x = 0;
  double y = 0;
  double z = 0;
  std::int64_t integer = 0;
};

// A named list of group-code values that the library does not model, kept
// so that a writer can reproduce dictionary entries and xrecords.
struct NamedItemList {
  std::string name;
  std::vector<GroupCodeValue> items;
};

namespace xrecord {

// One item of an XRECORD's data: a GroupCodeValue's members, then the handle
// of items whose code holds one.
struct Item {
  std::int32_t code = 0;
  std::string text;
  double x = 0;
  double y = 0;
  double z = 0;
  std::int64_t integer = 0;
  std::uint64_t handle = 0;
};

}  // namespace xrecord

// Value kinds of DXF group codes, as groupCodeKind gives them.
namespace groupkind {
inline constexpr int text = 0, point = 1, real = 2, int8 = 3, int16 = 4, int32 = 5, int64 = 6, boolean = 7,
                     handle = 8, binary = 9, invalid = 10;
}

// The value kind of a DXF group code (one of groupkind); never fails.
[[nodiscard]] int groupCodeKind(std::int32_t code) noexcept;

// The same values with handle 0.
[[nodiscard]] std::vector<xrecord::Item> toXrecordItems(const std::vector<GroupCodeValue>& values);

// Items whose code holds a handle are left out; the others lose their handle.
[[nodiscard]] std::vector<GroupCodeValue> fromXrecordItems(const std::vector<xrecord::Item>& items);

}  // namespace kdraw
