/*
 * Builds the drawing's materials and visual styles from the ACAD_MATERIAL and ACAD_VISUALSTYLE
 * named dictionaries, then puts their names on the records that pointed to them by handle.
 * resolveMaterialsAndVisualStyles first clears both lists and reads the two dictionaries into maps
 * from normalized handle to name. It then builds one EntityIdIndex and hands it to the steps that
 * follow: viewport visual styles, solid histories, section settings, the sun and light extension
 * data. applyVisualStyleRoundTrip decodes a visual style's round-trip XRECORD, in which each 102
 * group chooses a property and a tag and the groups after it set that property's fields.
 */
#include <cstdlib>
#include <set>

#include "dxf_finishing.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/viewport.hpp"

// Materials, visual styles and the records that name them by handle.
namespace torv::io::dxf {
namespace {

using NamesByHandle = std::unordered_map<std::string, std::string>;

// Collects every handle that any dictionary lists; findNamedDictionary searches within these.
std::set<std::string> dictionaryEntryHandles() {
  std::set<std::string> handles;
  for (const auto& [handle, entries] : readState().dictionaries) {
    for (const DictionaryEntry& entry : entries) handles.insert(entry.handle);
  }
  return handles;
}

std::string nameOf(const NamesByHandle& names, const std::string& handle) {
  // The names are keyed by normalized handles, so the lookup normalizes too. An unknown handle
  // gives an empty name.
  const auto found = names.find(normalizedHandle(handle));
  return found == names.end() ? std::string() : found->second;
}

NamesByHandle readMaterialDictionary(engine::Drawing& drawing, const std::set<std::string>& entryHandles) {
  NamesByHandle names;
  const auto* entries = findNamedDictionary(entryHandles, "ACAD_MATERIAL");
  if (entries == nullptr) return names;
  const auto& materials = readState().materials;
  // An entry with no material read is skipped. Each copy is named after its dictionary entry,
  // takes applicationData only when it has no xdata of its own, and gains its extension
  // dictionary's XRECORDs.
  for (const DictionaryEntry& entry : *entries) {
    const auto found = materials.find(entry.handle);
    if (found == materials.end()) continue;
    engine::Material material = found->second.material;
    material.name = entry.name;
    if (material.xdata.empty()) material.xdata = found->second.applicationData;
    for (auto& [key, groups] : dictionaryXrecords(found->second.extensionDictionaryHandle)) {
      material.extension.emplace_back(std::move(key), std::move(groups));
    }
    names[normalizedHandle(entry.handle)] = entry.name;
    drawing.materials.push_back(std::move(material));
  }
  return names;
}

NamesByHandle readVisualStyleDictionary(engine::Drawing& drawing, const std::set<std::string>& entryHandles) {
  NamesByHandle names;
  const auto* entries = findNamedDictionary(entryHandles, "ACAD_VISUALSTYLE");
  if (entries == nullptr) return names;
  const auto& styles = readState().visualStyles;
  for (const DictionaryEntry& entry : *entries) {
    const auto found = styles.find(entry.handle);
    if (found == styles.end()) continue;
    engine::VisualStyle style = found->second.style;
    // The style's own name wins; the entry name fills it only when it is empty. The map then
    // records whichever name the style ends up with.
    if (style.name.empty()) style.name = entry.name;
    bool roundTrip = false;
    if (found->second.formatFlag) {
      for (const auto& [key, items] : dictionaryXrecords(found->second.extensionDictionaryHandle)) {
        if (key != "ACAD_XREC_ROUNDTRIP") continue;
        applyVisualStyleRoundTrip(style, items);
        roundTrip = true;
      }
    }
    // The round-trip record is read only when formatFlag is set. Without one, the style gets its
    // default property values.
    if (!roundTrip) style.fillDefaults();
    names[normalizedHandle(entry.handle)] = style.name;
    drawing.visualStyles.push_back(std::move(style));
  }
  return names;
}

void applyVisualStyleNames(engine::Drawing& drawing, const NamesByHandle& names, const EntityIdIndex& index) {
  const DxfReadState& state = readState();
  // An active view with no style handle keeps its style. An unknown handle sets an empty name.
  if (drawing.activeView && !state.activeVisualStyleHandle.empty()) {
    drawing.activeView->visualStyle = nameOf(names, state.activeVisualStyleHandle);
  }
  for (const auto& [id, handle] : state.pendingViewportVisualStyles) {
    if (auto* viewport = index.find<engine::ViewportEntity>(id)) viewport->setVisualStyle(nameOf(names, handle));
  }
}

void applyMaterialNames(engine::Drawing& drawing, const NamesByHandle& names) {
  const DxfReadState& state = readState();
  std::unordered_map<std::uint64_t, std::string> handles;
  // When an id appears more than once, the later handle wins.
  for (const auto& [id, handle] : state.pendingEntityMaterials) handles[id] = handle;
  if (!handles.empty()) {
    forEachEntity(drawing, [&](engine::Entity& entity) {
      const auto found = handles.find(entity.id);
      if (found == handles.end()) return;
      std::string name = nameOf(names, found->second);
      // "ByLayer", in any case, is stored as an empty material.
      entity.material = core::sameIgnoringAsciiCase(name, "ByLayer") ? std::string() : std::move(name);
    });
  }
  for (const auto& [layerName, handle] : state.layerMaterials) {
    if (engine::Layer* layer = drawing.layers.findByName(layerName)) layer->setMaterial(nameOf(names, handle));
  }
}

void applySectionsSunAndLights(engine::Drawing& drawing, const EntityIdIndex& index) {
  const DxfReadState& state = readState();
  for (const auto& [id, handle] : state.pendingSectionSettings) {
    auto* section = index.find<engine::SectionEntity>(id);
    const auto found = state.sectionSettings.find(normalizedHandle(handle));
    if (section != nullptr && found != state.sectionSettings.end()) section->settingsType = found->second;
  }
  if (!state.activeSunHandle.empty()) {
    const auto found = state.suns.find(normalizedHandle(state.activeSunHandle));
    if (found != state.suns.end()) engine::Sun::assign(drawing.sun, found->second);
  }
  for (const auto& [id, handle] : state.pendingLightDictionaries) {
    auto* light = index.find<engine::LightEntity>(id);
    if (light == nullptr) continue;
    std::vector<engine::ExtensionEntry> entries;
    // The light's extension entries are replaced by the XRECORDs of its dictionary.
    for (auto& [key, groups] : dictionaryXrecords(handle)) entries.push_back({std::move(key), std::move(groups)});
    light->setExtension(std::move(entries));
  }
}

// The leading integer of a text (base 10), 0 when it has none.
std::int64_t leadingDecimal(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// The property number and tag a "RTVSPost2010Prop" reference names; the
// number is -1 outside the properties the record may set.
void readPropertyReference(const std::string& value, int& number, std::string& tag) {
  // The number is reset to -1 before anything is checked, so a 102 group of another form ends the
  // current property. The tag is kept in that case, but it has no effect while the number is -1.
  number = -1;
  constexpr std::string_view kPrefix = "RTVSPost2010Prop";
  if (!value.starts_with(kPrefix)) return;
  std::string_view rest = std::string_view(value).substr(kPrefix.size());
  tag.clear();
  if (rest.starts_with("Op")) {
    tag = "Op";
    rest.remove_prefix(2);
  }
  std::size_t digits = 0;
  long long parsed = 0;
  // Stops accumulating once the value passes 1000, so a long run of digits cannot overflow. The
  // next loop skips the remaining digits.
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && parsed <= 1000) {
    parsed = parsed * 10 + (rest[digits] - '0');
    ++digits;
  }
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (tag.empty()) tag = std::string(rest.substr(digits));
  // Traces: "RTVSPost2010Prop30ColorIndex" gives 30 and "ColorIndex"; "RTVSPost2010PropOp45" gives
  // 45 and "Op"; "RTVSPost2010Prop12X" gives -1.
  if (digits > 0 && parsed >= 28 && parsed <= 57) number = static_cast<int>(parsed);
}

std::uint32_t packedRoundTripColour(std::int64_t value, std::int64_t index) {
  // When the top byte of value is 0xFF, the index decides: 256 gives 0xC0000000 and 5 gives
  // 0xC3000005. Otherwise the low 24 bits are kept, so 0x00FF8000 gives 0xC2FF8000.
  if (((value >> 24) & 0xFF) == 0xFF) {
    if (index == 256) return 0xC0000000U;
    if (index == 0) return 0xC1000000U;
    if (index == 257) return 0xC8000000U;
    return 0xC3000000U + static_cast<std::uint32_t>(index & 0xFF);
  }
  return 0xC2000000U + static_cast<std::uint32_t>(value & 0xFFFFFF);
}

}  // namespace

void applyVisualStyleRoundTrip(engine::VisualStyle& style, const std::vector<engine::RawGroup>& items) {
  // Defaults are filled first so that every property these groups address already exists.
  style.fillDefaults();
  int number = -1;
  std::string tag;
  std::int64_t colourIndex = -1;
  for (const engine::RawGroup& item : items) {
    if (item.code == 102) {
      readPropertyReference(item.value, number, tag);
      continue;
    }
    // Groups before the first valid 102, or for a number past the end of the property list, are
    // skipped.
    if (number < 0 || static_cast<std::size_t>(number) >= style.properties.size()) continue;
    engine::VisualStyleProperty& property = style.properties[static_cast<std::size_t>(number)];
    if (tag == "Op") {
      property.flags = static_cast<std::int32_t>(leadingDecimal(item.value));
    } else if (tag == "ColorIndex") {
      // The index is held for the ColorRGB group that follows and is not reset between properties.
      colourIndex = leadingDecimal(item.value);
    } else if (tag == "ColorRGB") {
      property.colorIndex = static_cast<std::int32_t>(colourIndex);
      property.color = packedRoundTripColour(leadingDecimal(item.value), colourIndex);
    } else if (property.kind == 1) {
      property.realValue = std::strtod(item.value.c_str(), nullptr);
    } else if (property.kind == 4) {
      property.text = item.value;
    } else {
      property.intValue = leadingDecimal(item.value);
    }
  }
}

void resolveMaterialsAndVisualStyles(engine::Drawing& drawing) {
  const std::set<std::string> entryHandles = dictionaryEntryHandles();
  // The drawing ends with exactly the file's materials and visual styles.
  drawing.materials.clear();
  drawing.visualStyles.clear();
  const NamesByHandle materials = readMaterialDictionary(drawing, entryHandles);
  const NamesByHandle visualStyles = readVisualStyleDictionary(drawing, entryHandles);
  const EntityIdIndex index(drawing);
  applyVisualStyleNames(drawing, visualStyles, index);
  applyMaterialNames(drawing, materials);
  applySolidHistories(drawing, index);
  applySectionsSunAndLights(drawing, index);
  const std::string& current = readState().currentMaterialHandle;
  // No handle, or an unknown one, leaves the drawing with an empty current material name.
  drawing.setCurrentMaterial(current.empty() ? std::string() : nameOf(materials, current));
}

}  // namespace torv::io::dxf
