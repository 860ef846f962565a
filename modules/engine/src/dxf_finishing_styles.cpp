/*
 * Completes records whose names or cross-references can be resolved only from data read later:
 * groups get their members, dimension styles get linetype and arrow-block names, and multileader
 * styles get their fields. Each pass reads a pending list in the shared read state and resolves
 * handles through name maps filled while reading and through dictionary entry names. The
 * dimension-style and multileader passes clear their lists afterwards, so each record is applied
 * once.
 */
#include <functional>
#include <map>

#include "dxf_finishing.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/dxf_read_state.hpp"

// Groups, the handle-valued fields of dimension styles and the multileader
// styles: records whose names and references are known only after the last
// section.
namespace torv::io::dxf {

void resolveGroups(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  // Returns before building the dictionary names and the handle map when no group was read.
  if (state.groups.empty()) return;
  const auto names = dictionaryEntryNames();
  // Layout entities are collected last, so a member moved into a layout is
  // found there.
  std::unordered_map<std::uint64_t, std::uint64_t> ids;
  // ids maps each file handle to the drawing's own id for that object.
  drawing.collectHandles(ids);
  drawing.layouts.collectHandles(ids);
  for (const GroupRecord& record : state.groups) {
    const auto named = names.find(record.handle);
    // A group record needs a dictionary entry with a non-empty name; otherwise it is skipped.
    if (named == names.end() || named->second.empty()) continue;
    engine::Group* group = nullptr;
    // A group already in the drawing under that name is reused and updated rather than added
    // twice.
    if (const auto found = drawing.groups.groups.find(named->second); found != drawing.groups.groups.end()) {
      group = found->second.get();
    } else {
      group = drawing.groups.add(named->second);
    }
    // When add gives no group, the record is dropped.
    if (group == nullptr) continue;
    group->description = record.description;
    group->selectable = record.selectable;
    for (const std::uint64_t member : record.members) {
      // Member handles that match no object in the drawing are left out.
      const auto id = ids.find(member);
      if (id != ids.end()) group->addMember(id->second);
    }
  }
}

namespace {

// A linetype name as a dimension style keeps it: the "ByBlock" linetype is
// no override of its own.
std::string dimLinetypeName(const std::string& name) {
  return core::sameIgnoringAsciiCase(name, "ByBlock") ? std::string() : name;
}

}  // namespace

// Each pending reference carries its style name and group code: 345, 346 and 347 set the dimension
// line and the first and second extension line linetypes, while 341 to 344 set the leader arrow,
// arrow, first and second arrow blocks; other codes are ignored.
void resolveDimStyleReferences(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  for (const PendingDimStyleReference& reference : state.pendingDimStyleReferences) {
    engine::DimStyle* style = drawing.dimStyles.findByName(reference.dimStyleName);
    // A missing style, or a handle with no known name, leaves that field as it was.
    if (style == nullptr) continue;
    if (reference.code >= 345 && reference.code <= 347) {
      const auto found = state.linetypeNamesByHandle.find(reference.handle);
      if (found == state.linetypeNamesByHandle.end()) continue;
      std::string name = dimLinetypeName(found->second);
      if (reference.code == 345) style->setDimLineLinetype(std::move(name));
      if (reference.code == 346) style->setExtLine1Linetype(std::move(name));
      if (reference.code == 347) style->setExtLine2Linetype(std::move(name));
    } else if (reference.code >= 341 && reference.code <= 344) {
      const auto found = state.blockNamesByHandle.find(reference.handle);
      if (found == state.blockNamesByHandle.end()) continue;
      if (reference.code == 341) style->setLeaderArrowBlock(found->second);
      if (reference.code == 342) style->setArrowBlock(found->second);
      if (reference.code == 343) style->setArrowBlock1(found->second);
      if (reference.code == 344) style->setArrowBlock2(found->second);
    }
  }
  // Clearing the list makes a second call do nothing.
  state.pendingDimStyleReferences.clear();
}

namespace {

// The fields of the other codes, each set only when its code is present.
class StyleFields {
 public:
  // Keeps a reference to the group map, so a StyleFields must not outlive it.
  explicit StyleFields(const GroupCodeMap& groups) : groups_(groups) {}

  void integer(std::int32_t code, std::int32_t& field) const {
    if (groups_.contains(code)) field = groupInt(groups_, code);
  }
  void flag(std::int32_t code, bool& field) const {
    if (groups_.contains(code)) field = groupInt(groups_, code) != 0;
  }
  void real(std::int32_t code, double& field) const {
    if (groups_.contains(code)) field = groupReal(groups_, code);
  }
  void colour(std::int32_t code, engine::Color& field) const {
    if (groups_.contains(code)) field = groupColour(groups_, code);
  }
  // The name a handle-valued code names in `names`, when it names one.
  void named(std::int32_t code, const std::unordered_map<std::string, std::string>& names,
             const std::function<void(const std::string&)>& set) const {
    // The code's value is handle text used as the key into names; an absent code or unknown handle
    // leaves the field untouched.
    const auto value = groups_.find(code);
    if (value == groups_.end()) return;
    const auto found = names.find(value->second);
    if (found != names.end()) set(found->second);
  }

 private:
  const GroupCodeMap& groups_;
};

// Any code not present keeps the style's current value.
void applyMLeaderStyleGroups(engine::MLeaderStyle& style, const GroupCodeMap& groups) {
  const DxfReadState& state = readState();
  const StyleFields fields(groups);
  fields.integer(171, style.drawMLeaderOrder);
  fields.integer(172, style.drawLeaderOrder);
  fields.integer(90, style.maxLeaderPoints);
  fields.real(40, style.firstSegmentAngle);
  fields.real(41, style.secondSegmentAngle);
  fields.integer(173, style.leaderLineType);
  fields.colour(91, style.leaderColor);
  fields.named(340, state.linetypeNamesByHandle,
               [&style](const std::string& name) { style.setLeaderLinetype(dimLinetypeName(name)); });
  fields.integer(92, style.leaderLineweight);
  fields.named(341, state.blockNamesByHandle, [&style](const std::string& name) { style.setArrowBlock(name); });
  fields.integer(174, style.textLeftAttachment);
  fields.integer(178, style.textRightAttachment);
  fields.integer(175, style.textAngleType);
  fields.integer(176, style.textAlignment);
  fields.colour(93, style.textColor);
  fields.flag(292, style.textFrame);
  fields.flag(297, style.textAlignAlwaysLeft);
  fields.real(46, style.alignSpace);
  fields.named(343, state.blockNamesByHandle, [&style](const std::string& name) { style.setBlock(name); });
  fields.colour(94, style.blockColor);
  // The three scale codes set the block scale together, and any missing one becomes 1.0, so a file
  // with only 47 = 2 gives {2, 1, 1}.
  if (groups.contains(47) || groups.contains(49) || groups.contains(140)) {
    const auto scale = [&groups](std::int32_t code) { return groups.contains(code) ? groupReal(groups, code) : 1.0; };
    style.blockScale = {scale(47), scale(49), scale(140)};
  }
  fields.flag(293, style.blockScaleEnabled);
  fields.real(141, style.blockRotation);
  fields.flag(294, style.blockRotationEnabled);
  fields.integer(177, style.blockConnection);
  fields.flag(296, style.annotative);
  fields.real(143, style.breakGapSize);
  fields.integer(271, style.textAttachmentDirection);
  fields.integer(272, style.bottomTextAttachment);
  fields.integer(273, style.topTextAttachment);
  fields.flag(298, style.extendLeaderToText);
}

void applyMLeaderStyleRecord(engine::MLeaderStyle& style, const MLeaderStyleRecord& record) {
  const DxfReadState& state = readState();
  // Negative record values mean the value was not read, so the style keeps its own; sizes and
  // scale must be positive, and only content types 0 to 2 are taken.
  if (record.contentType >= 0 && record.contentType <= 2) style.contentType = static_cast<std::uint8_t>(record.contentType);
  if (record.enableLanding >= 0) style.hasLanding = record.enableLanding != 0;
  if (record.landingGap >= 0) style.landingGap = record.landingGap;
  if (record.enableDogleg >= 0) style.hasDogleg = record.enableDogleg != 0;
  if (record.doglegLength >= 0) style.landingDistance = record.doglegLength;
  if (record.arrowSize > 0) style.arrowSize = record.arrowSize;
  if (record.textHeight > 0) style.textHeight = record.textHeight;
  if (record.scale > 0) style.scaleFactor = record.scale;
  if (record.hasDefaultText) style.defaultText = record.defaultText;
  const auto textStyle = state.textStyleNamesByHandle.find(record.textStyleHandle);
  // An empty handle, or one no text style carries, leaves textStyle unchanged.
  if (!record.textStyleHandle.empty() && textStyle != state.textStyleNamesByHandle.end()) {
    style.textStyle = textStyle->second;
  }
  // The remaining codes are applied after the record's fields.
  applyMLeaderStyleGroups(style, record.otherCodes);
}

}  // namespace

void resolveMLeaderStyles(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  const auto names = dictionaryEntryNames();
  for (const MLeaderStyleRecord& record : state.mleaderStyles) {
    const auto named = names.find(record.handle);
    // The name comes from the dictionary entry for the handle, or from the description when none
    // names it; a record with neither is skipped.
    const std::string name = named != names.end() ? named->second : record.description;
    if (name.empty()) continue;
    // Records the handle-to-name mapping for lookups of this multileader style by handle.
    state.mleaderStyleNamesByHandle[record.handle] = name;
    engine::MLeaderStyle* style = drawing.mleaderStyles.findByName(name);
    // A style of that name already present is updated in place; otherwise one is added.
    if (style == nullptr) style = drawing.mleaderStyles.add(name);
    if (style == nullptr) continue;
    applyMLeaderStyleRecord(*style, record);
  }
  // Clearing the list makes a second call do nothing.
  state.mleaderStyles.clear();
}

}  // namespace torv::io::dxf
