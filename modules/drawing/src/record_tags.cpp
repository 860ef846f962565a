/*
 * Converts curve, hatch and view tags to application records and back. Writers store ids as
 * decimal text and flags as 1.0 only when set, and they leave out some empty texts. Readers return
 * nothing for a record of another kind, and give a missing field empty text, id 0 or false. So a
 * tag survives the round trip.
 */
#include "torv/drawing/record_tags.hpp"

#include <charconv>
#include <system_error>


namespace torv::kest::drawing::detail {
namespace {

std::string idText(std::uint64_t id) { return std::to_string(id); }

// Digits from the start of the text; 0 when there are none or they exceed
// 64 bits.
std::uint64_t idOf(const AppRecord& record, const std::string& key) {
  // A missing key reads as "0". from_chars stops at the first non-digit, so "12ab" gives 12, while
  // "-5" or "abc" gives 0.
  const std::string text = record.text(key).value_or("0");
  std::uint64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, 10);
  return ec == std::errc() ? id : 0;
}

std::string textOf(const AppRecord& record, const std::string& key) { return record.text(key).value_or(""); }

// A NaN is not equal to zero, so it reads as set.
bool flagOf(const AppRecord& record, const std::string& key) {
  // A missing key reads as false.
  const auto value = record.number(key);
  return value && *value != 0.0;
}

void setUnlessEmpty(AppRecord& record, const std::string& key, const std::string& text) {
  // An empty text is left out. textOf then reads the missing key back as "", so nothing is lost.
  if (!text.empty()) record.fields[key] = text;
}

}  // namespace

AppRecord curveRecord(const CurveTag& tag) {
  // The flags are written only when true; flagOf reads their absence as false.
  AppRecord record{"curve", 1, {}};
  record.fields["name"] = tag.name;
  if (tag.silhouette) record.fields["silhouette"] = 1.0;
  if (tag.cut) record.fields["cut"] = 1.0;
  record.fields["body"] = idText(tag.body);
  setUnlessEmpty(record, "path", tag.path);
  return record;
}

AppRecord hatchRecord(const HatchTag& tag) {
  AppRecord record{"hatch", 1, {}};
  record.fields["body"] = idText(tag.body);
  setUnlessEmpty(record, "path", tag.path);
  setUnlessEmpty(record, "material", tag.material);
  record.fields["pattern"] = tag.pattern;
  return record;
}

// design, designId, componentName and definition are always written, even when empty.
// representation and stamp are written only when non-empty.
AppRecord viewRecord(const ViewLink& link) {
  AppRecord record{"view", 1, {}};
  record.fields["design"] = link.design;
  record.fields["designId"] = link.designId;
  record.fields["component"] = idText(link.component);
  record.fields["componentName"] = link.componentName;
  setUnlessEmpty(record, "representation", link.representation);
  record.fields["definition"] = link.definition;
  setUnlessEmpty(record, "stamp", link.stamp);
  return record;
}

// Any record whose kind is not "curve" gives no tag, even if it has the same fields.
std::optional<CurveTag> curveTagOf(const AppRecord& record) {
  if (record.kind != "curve") return std::nullopt;
  return CurveTag{textOf(record, "name"), flagOf(record, "silhouette"), flagOf(record, "cut"), idOf(record, "body"),
                  textOf(record, "path")};
}

std::optional<HatchTag> hatchTagOf(const AppRecord& record) {
  if (record.kind != "hatch") return std::nullopt;
  return HatchTag{idOf(record, "body"), textOf(record, "path"), textOf(record, "material"),
                  textOf(record, "pattern")};
}

std::optional<ViewLink> viewLinkOf(const AppRecord& record) {
  if (record.kind != "view") return std::nullopt;
  return ViewLink{textOf(record, "design"),        textOf(record, "designId"), idOf(record, "component"),
                  textOf(record, "componentName"), textOf(record, "representation"),
                  textOf(record, "definition"),    textOf(record, "stamp")};
}

}  // namespace torv::kest::drawing::detail
