/*
 * Writes and reads visual styles as lists of group codes and values. Each property number has a
 * fixed kind in kKinds, and properties are positional, so their order in the list is their number.
 * Writing completes the defaults and emits the name, type, flags one higher, flag and count, then
 * each property's value groups closed by a 176 flags group. Reading takes the header up to the 291
 * group, skips an optional count 70 while lowering the flags, and then closes one property at each
 * 176.
 */
#include <charconv>
#include <cmath>
#include <limits>

#include "torv/engine/render_record_groups.hpp"

namespace torv::engine {
namespace {

enum StyleKind : std::int32_t { KindInteger = 0, KindReal = 1, KindColour = 2, KindBoolean = 3, KindText = 4 };

// The kind of each property number; the same for every style.
constexpr std::int32_t kKinds[VisualStyle::kPropertyCount] = {
    KindInteger, KindInteger, KindInteger, KindInteger, KindReal,    KindReal,    KindColour,  KindInteger, KindInteger,
    KindColour,  KindColour,  KindInteger, KindInteger, KindReal,    KindInteger, KindColour,  KindReal,    KindInteger,
    KindInteger, KindInteger, KindColour,  KindInteger, KindInteger, KindInteger, KindBoolean, KindInteger, KindReal,
    KindInteger, KindBoolean, KindBoolean, KindBoolean, KindBoolean, KindBoolean, KindBoolean, KindBoolean, KindBoolean,
    KindBoolean, KindInteger, KindReal,    KindReal,    KindInteger, KindColour,  KindInteger, KindInteger, KindColour,
    KindBoolean, KindInteger, KindInteger, KindInteger, KindBoolean, KindInteger, KindColour,  KindReal,    KindInteger,
    KindText,    KindBoolean, KindReal,    KindReal};

// Numbers from the longest numeric prefix; 0 without one or out of range.
std::int64_t styleInteger(const std::string& text) {
  // std::from_chars takes the leading digits and an optional minus sign; "12abc" gives 12, while
  // "abc", a leading space or '+', and overflow give 0.
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} ? value : 0;
}

// Same rules as styleInteger, in the general floating format.
double styleReal(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} ? value : 0;
}

// Flags default to 1.
VisualStyleProperty integerProperty(std::int32_t kind, std::int64_t value, std::int32_t flags = 1) {
  VisualStyleProperty p;
  p.kind = kind;
  p.intValue = value;
  p.flags = flags;
  return p;
}

// The defaults of the extended properties, numbers 28 and up.
VisualStyleProperty extendedDefault(std::size_t number) {
  // Every case starts from value 0 with flags 1, and the cases change only what differs.
  VisualStyleProperty p = integerProperty(kKinds[number], 0);
  switch (number) {
    case 29:
    case 30:
      p.intValue = 1;
      break;
    case 37:
    case 42:
    case 46:
    case 47:
    case 48:
    case 50:
      p.intValue = 50;
      break;
    case 39:
    case 56:
    case 57:
      p.realValue = 1.0;
      break;
    case 41:
      p.colorIndex = 18;
      p.color = 0xC2000000;
      break;
    case 43:
      p.intValue = 3;
      break;
    case 44:
      p.colorIndex = 5;
      p.color = 0xC20000FF;
      break;
    case 51:
      p.colorIndex = 256;
      p.color = 0xC0000000;
      p.flags = 0;
      break;
    case 52:
      p.realValue = 1.0;
      p.flags = 0;
      break;
    case 53:
      p.intValue = 2;
      break;
    case 54:
      p.text = "strokes_ogs.tif";
      break;
    default:
      break;
  }
  return p;
}

// A packed colour whose top byte is 0xC2 writes its stored index, or the converted one when the
// index is negative, and then a 420 group with the low 24 bits. Any other colour writes only the
// converted index, so for example 0xC20000FF with index 5 gives 62:5 and 420:255.
void appendColour(std::vector<GroupValue>& groups, const VisualStyleProperty& p) {
  const bool trueColour = (p.color >> 24) == 0xC2;
  const int index = trueColour && p.colorIndex >= 0 ? p.colorIndex : packedColorToAci(p.color);
  appendIntGroup(groups, 62, index);
  if (trueColour) appendIntGroup(groups, 420, p.color & 0xFFFFFF);
}

// The value groups come first and the 176 flags group closes every property; an unknown kind
// writes only the 176.
void appendProperty(std::vector<GroupValue>& groups, const VisualStyleProperty& p) {
  constexpr double kAlways = std::numeric_limits<double>::quiet_NaN();
  switch (p.kind) {
    case KindInteger:
      appendIntGroup(groups, 90, p.intValue);
      break;
    case KindBoolean:
      appendIntGroup(groups, 290, p.intValue);
      break;
    case KindReal:
      appendRealGroup(groups, 40, p.realValue, kAlways);
      break;
    case KindColour:
      appendColour(groups, p);
      break;
    case KindText:
      appendTextGroup(groups, 1, p.text);
      break;
    default:
      break;
  }
  appendIntGroup(groups, 176, p.flags);
}

// The property of a number from the groups collected before its 176.
VisualStyleProperty propertyFrom(std::size_t number, const std::vector<const RawGroup*>& collected,
                                 std::int32_t flags) {
  // Only the first collected group carries the value; with nothing collected the property keeps
  // its kind's default value with the given flags.
  VisualStyleProperty p;
  p.kind = kKinds[number];
  p.flags = flags;
  if (collected.empty()) return p;
  const std::string& text = collected[0]->value;
  switch (p.kind) {
    case KindInteger:
    case KindBoolean:
      p.intValue = styleInteger(text);
      break;
    case KindReal:
      p.realValue = styleReal(text);
      break;
    case KindText:
      p.text = text;
      break;
    case KindColour: {
      p.colorIndex = static_cast<std::int32_t>(styleInteger(text));
      const RawGroup* second = collected.size() > 1 ? collected[1] : nullptr;
      // The second group is taken as RGB only when its code is 420 to 429 and its value is not
      // negative; otherwise the colour is packed from the index.
      const std::int64_t rgb = second ? styleInteger(second->value) : -1;
      if (second && second->code >= 420 && second->code <= 429 && rgb >= 0)
        p.color = 0xC2000000u | static_cast<std::uint32_t>(rgb & 0xFFFFFF);
      else
        p.color = packTrueColor(p.colorIndex, -1);
      break;
    }
    default:
      break;
  }
  return p;
}

}  // namespace

// Appends only the missing tail, so existing properties keep their values; numbers below 28 get a
// default-constructed property of their kind.
void VisualStyle::fillDefaults() {
  while (properties.size() < kPropertyCount) {
    const std::size_t number = properties.size();
    if (number < 28) {
      VisualStyleProperty p;
      p.kind = kKinds[number];
      properties.push_back(p);
    } else {
      properties.push_back(extendedDefault(number));
    }
  }
}

std::vector<GroupValue> visualStyleToGroups(const VisualStyle& style) {
  VisualStyle complete = style;
  complete.fillDefaults();
  std::vector<GroupValue> groups;
  appendTextGroup(groups, 2, complete.name);
  appendIntGroup(groups, 70, complete.type);
  // Written one higher; the reader takes the one back off when it sees the count group.
  appendIntGroup(groups, 177, std::int64_t{complete.internalFlags} + 1);
  appendIntGroup(groups, 291, complete.flag ? 1 : 0);
  appendIntGroup(groups, 70, static_cast<std::int64_t>(VisualStyle::kPropertyCount));
  for (std::size_t i = 0; i < VisualStyle::kPropertyCount; ++i) appendProperty(groups, complete.properties[i]);
  return groups;
}

VisualStyle visualStyleFromGroups(const std::vector<RawGroup>& groups) {
  VisualStyle style;
  std::size_t at = 0;
  bool typeSeen = false;
  for (; at < groups.size(); ++at) {
    const RawGroup& g = groups[at];
    if (g.code == 2) {
      style.name = g.value;
    } else if (g.code == 70 && !typeSeen) {
      style.type = static_cast<std::int32_t>(styleInteger(g.value));
      typeSeen = true;
    } else if (g.code == 177) {
      style.internalFlags = static_cast<std::int32_t>(styleInteger(g.value));
    } else if (g.code == 291) {
      style.flag = styleInteger(g.value) != 0;
      ++at;
      // Stops just past the 291 group; without one every group is consumed and no properties are
      // read.
      break;
    }
  }
  // The extended form counts its properties; its flags were written one up.
  if (at < groups.size() && groups[at].code == 70) {
    ++at;
    // A stored 0 stays 0 rather than going negative.
    if (style.internalFlags > 0) --style.internalFlags;
  }
  std::vector<const RawGroup*> collected;
  // Reading stops once every property number is filled, and extra groups are ignored; a short list
  // leaves properties missing, and fillDefaults is not called here.
  for (; at < groups.size() && style.properties.size() < VisualStyle::kPropertyCount; ++at) {
    if (groups[at].code != 176) {
      collected.push_back(&groups[at]);
      continue;
    }
    const auto flags = static_cast<std::int32_t>(styleInteger(groups[at].value));
    style.properties.push_back(propertyFrom(style.properties.size(), collected, flags));
    collected.clear();
  }
  return style;
}

}  // namespace torv::engine
