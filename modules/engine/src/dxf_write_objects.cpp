/*
 * Writes the OBJECTS section. Handles for plot settings and scale-list objects and their
 * dictionaries are drawn first, so the named object dictionary can list them, then each group of
 * objects is written in a fixed order before ENDSEC. The public helpers write dictionaries in
 * three forms: plain, with owner reactors, or hard-owning with 360 entries. Most handles come from
 * the WriterContext, filled earlier, and drawObjectHandle takes new ones from the same free-handle
 * source. Light extension dictionaries draw their record handles even when nothing is written, so
 * the handle sequence is the same either way.
 */
#include "dxf_write_objects.hpp"

#include <algorithm>
#include <ostream>

#include "dxf_write_more_objects.hpp"
#include "dxf_write_render_objects.hpp"
#include "dxf_write_sections.hpp"
#include "dxf_write_solid_history.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/light.hpp"

namespace torv::io::dxf {
namespace {

// Each call takes a new handle from nextFreeHandle and gives it in hex.
std::string drawObjectHandle(WriterContext& c) { return handleToHex(nextFreeHandle(c)); }

// With a reactor, the owner appears twice: inside the reactor group and again as the plain 330
// owner.
void writeDictionaryHead(std::ostream& out, std::string_view handle, std::string_view owner, bool withReactor) {
  writeString(out, 0, "DICTIONARY");
  writeString(out, 5, handle);
  if (withReactor) {
    writeString(out, 102, "{ACAD_REACTORS");
    writeString(out, 330, owner);
    writeString(out, 102, "}");
  }
  writeString(out, 330, owner);
  writeString(out, 100, "AcDbDictionary");
}

void writeEntries(std::ostream& out, std::int32_t code, const DictionaryEntries& entries) {
  for (const auto& [name, handle] : entries) {
    writeString(out, 3, name);
    writeString(out, code, handle);
  }
}

// The seven standard entries always come first; each optional one is appended only when its
// condition holds and its handle is non-empty. The owner is "0", as this dictionary is the root.
void writeNamedObjectDictionary(std::ostream& out, const WriterContext& c, const std::string& plotSettings,
                                const std::string& scaleList) {
  DictionaryEntries entries = {
      {"ACAD_GROUP", c.groupDictionary},
      {"ACAD_LAYOUT", c.layoutDictionary},
      {"ACAD_MLINESTYLE", c.multilineStyleDictionary},
      {"ACAD_MLEADERSTYLE", c.multileaderStyleDictionary},
      {"ACAD_TABLESTYLE", c.tableStyleDictionary},
      {"ACAD_IMAGE_DICT", c.imageDictionary},
      {"ACAD_PLOTSTYLENAME", c.plotStyleDictionary},
  };
  const auto addWhen = [&](bool condition, const char* name, const std::string& handle) {
    if (condition && !handle.empty()) entries.emplace_back(name, handle);
  };
  addWhen(true, "DWGPROPS", c.summaryRecord);
  addWhen(true, "ACAD_PLOTSETTINGS", plotSettings);
  addWhen(scaleRecordsWritten(), "ACAD_SCALELIST", scaleList);
  addWhen(!c.dictionaryVariables.empty(), "AcDbVariableDictionary", c.variableDictionary);
  addWhen(materialRecordsWritten(), "ACAD_MATERIAL", c.materialDictionary);
  addWhen(visualStyleRecordsWritten(), "ACAD_VISUALSTYLE", c.visualStyleDictionary);
  addWhen(sectionRecordsWritten(), "ACAD_SECTION_MANAGER", c.sectionManager);
  writeDictionary(out, c.namedObjectDictionary, "0", entries);
}

// The values were taken while the handles were drawn; the empty ones are
// gone, their handles skipped.
void writeDictionaryVariables(std::ostream& out, const WriterContext& c) {
  if (c.dictionaryVariables.empty()) return;
  writeDictionary(out, c.variableDictionary, c.namedObjectDictionary, c.dictionaryVariables);
  for (const auto& [name, handle] : c.dictionaryVariables) {
    std::string value;
    // Any name other than CANNOSCALE and CMLEADERSTYLE takes the current table style name.
    if (name == "CANNOSCALE") value = c.drawing.stringVariable("CANNOSCALE");
    else if (name == "CMLEADERSTYLE") value = c.drawing.mleaderStyles.currentName;
    else value = c.drawing.tableStyles.currentName;
    writeString(out, 0, "DICTIONARYVAR");
    writeString(out, 5, handle);
    writeString(out, 330, c.variableDictionary);
    writeString(out, 100, "DictionaryVariables");
    writeInt(out, 280, 0);
    writeString(out, 1, value);
  }
}

// Model space, then each layout, then each block: the order the handles of
// the lights' dictionaries were drawn in.
std::vector<const engine::LightEntity*> lightsWithRecords(const engine::Drawing& d) {
  std::vector<const engine::LightEntity*> lights;
  const auto visit = [&](const engine::Entity& entity) {
    // Only lights with extension records are kept, since only those have dictionaries to write.
    if (entity.type() != engine::EntityType::Light) return;
    const auto& light = static_cast<const engine::LightEntity&>(entity);
    if (!light.extension.empty()) lights.push_back(&light);
  };
  for (const auto& entity : d.entities()) visit(*entity);
  for (const auto& [name, layout] : d.layouts.records) {
    for (const auto& entity : layout->entities()) visit(*entity);
  }
  for (const auto& [name, block] : d.blocks.records) {
    for (const auto& entity : block->entities) visit(*entity);
  }
  return lights;
}

// The lights name their dictionaries once their records, those in blocks
// too, are written; until then the dictionaries stay out, their handles
// drawn.
void writeLightDictionaries(std::ostream& out, WriterContext& c) {
  for (const engine::LightEntity* light : lightsWithRecords(c.drawing)) {
    const auto dictionary = c.extensionDictionaries.find(light);
    if (dictionary == c.extensionDictionaries.end()) continue;
    const auto written = c.entityHandles.find(light);
    // A light whose entity handle is unknown gets owner "0".
    const std::string owner = written != c.entityHandles.end() ? handleToHex(written->second) : "0";
    DictionaryEntries entries;
    for (const engine::ExtensionEntry& record : light->extension) {
      // Record handles are drawn before the check below, so they are used up even when the
      // dictionary is skipped.
      entries.emplace_back(record.key, drawObjectHandle(c));
    }
    if (!laterSectionRecordsWritten() || !lightRecordsWritten()) continue;
    writeHardOwnerDictionary(out, dictionary->second, owner, false, entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      writeXrecordHeader(out, entries[i].second, dictionary->second);
      // The i-th entry's handle belongs to the i-th extension record, whose groups are copied raw.
      for (const engine::RawGroup& group : light->extension[i].groups) writeString(out, group.code, group.value);
    }
  }
}

// Writes the plot style name dictionary with a default. Its 340 default points at "Normal", or "0"
// when there is none, and each name then gets a placeholder object under its handle.
void writePlotStyleNames(std::ostream& out, const WriterContext& c) {
  writeString(out, 0, "ACDBDICTIONARYWDFLT");
  writeString(out, 5, c.plotStyleDictionary);
  writeString(out, 330, c.namedObjectDictionary);
  writeString(out, 100, "AcDbDictionary");
  writeInt(out, 281, 1);
  for (const auto& [name, handle] : c.plotStyleHandles) {
    writeString(out, 3, name);
    writeString(out, 350, handle);
  }
  writeString(out, 100, "AcDbDictionaryWithDefault");
  const auto normal = c.plotStyleHandles.find("Normal");
  writeString(out, 340, normal != c.plotStyleHandles.end() ? normal->second : "0");
  for (const auto& [name, handle] : c.plotStyleHandles) {
    writeString(out, 0, "ACDBPLACEHOLDER");
    writeString(out, 5, handle);
    writeString(out, 330, c.plotStyleDictionary);
  }
}

void writeSummaryRecord(std::ostream& out, const WriterContext& c) {
  // Without a summary handle, DWGPROPS was never listed, so nothing is written.
  if (c.summaryRecord.empty()) return;
  const engine::Drawing& d = c.drawing;
  writeString(out, 0, "XRECORD");
  writeString(out, 5, c.summaryRecord);
  writeString(out, 330, c.namedObjectDictionary);
  writeString(out, 100, "AcDbXrecord");
  writeInt(out, 280, 1);
  writeString(out, 1, "DWGPROPS COOKIE");
  writeString(out, 2, d.title);
  writeString(out, 3, d.subject);
  writeString(out, 4, d.author);
  writeString(out, 6, "");
  writeString(out, 7, d.keywords);
  writeString(out, 8, "");
  writeString(out, 9, "");
}

}  // namespace

void writeDictionary(std::ostream& out, std::string_view handle, std::string_view owner,
                     const DictionaryEntries& entries) {
  writeDictionaryHead(out, handle, owner, false);
  // Plain dictionaries list their entries as 350 references, while the hard-owner form below adds
  // 280 and uses 360.
  writeInt(out, 281, 1);
  writeEntries(out, 350, entries);
}

void writeOwnedDictionary(std::ostream& out, std::string_view handle, std::string_view owner,
                          const DictionaryEntries& entries) {
  writeDictionaryHead(out, handle, owner, true);
  writeInt(out, 281, 1);
  writeEntries(out, 350, entries);
}

void writeHardOwnerDictionary(std::ostream& out, std::string_view handle, std::string_view owner, bool withReactor,
                              const DictionaryEntries& entries) {
  writeDictionaryHead(out, handle, owner, withReactor);
  writeInt(out, 280, 1);
  writeInt(out, 281, 1);
  writeEntries(out, 360, entries);
}

void writeSingleEntryDictionary(std::ostream& out, std::string_view handle, std::string_view owner,
                                bool withReactor, std::string_view name, std::string_view entry) {
  writeHardOwnerDictionary(out, handle, owner, withReactor, {{std::string(name), std::string(entry)}});
}

// Sorts by name ignoring ASCII case, and the stable sort keeps ties in input order: b, A, a
// becomes A, a, b.
DictionaryEntries sortedByName(DictionaryEntries entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                        [](char x, char y) { return core::asciiLower(x) < core::asciiLower(y); });
  });
  return entries;
}

void writeXrecordHeader(std::ostream& out, std::string_view handle, std::string_view owner) {
  writeString(out, 0, "XRECORD");
  writeString(out, 5, handle);
  writeString(out, 102, "{ACAD_REACTORS");
  writeString(out, 330, owner);
  writeString(out, 102, "}");
  writeString(out, 330, owner);
  writeString(out, 100, "AcDbXrecord");
  writeInt(out, 280, 1);
}

// Writes each value by its held type; doubles go through writeDoubleG17.
void writeTypedValues(std::ostream& out, const std::vector<TypedValue>& values) {
  for (const TypedValue& item : values) {
    if (const auto* text = std::get_if<std::string>(&item.value)) writeString(out, item.code, *text);
    else if (const auto* whole = std::get_if<std::int32_t>(&item.value)) writeInt(out, item.code, *whole);
    else writeDoubleG17(out, item.code, std::get<double>(item.value));
  }
}

void writeRawValues(std::ostream& out, const std::vector<engine::RawGroup>& values) {
  for (const engine::RawGroup& group : values) writeString(out, group.code, group.value);
}

void writeObjectsSection(std::ostream& out, WriterContext& c) {
  writeString(out, 0, "SECTION");
  writeString(out, 2, "OBJECTS");
  std::vector<std::string> plotSettingsHandles;
  // Each page setup gets its handle before the dictionary's own, and the dictionary handle stays
  // empty when there are no setups; the same goes for scales below.
  for (std::size_t i = 0; i < plotSettingsPageSetups(c.drawing).size(); ++i) {
    plotSettingsHandles.push_back(drawObjectHandle(c));
  }
  const std::string plotSettingsDictionary = plotSettingsHandles.empty() ? std::string() : drawObjectHandle(c);
  std::vector<std::string> scaleHandles;
  for (std::size_t i = 0; i < c.drawing.annotationScales.size(); ++i) scaleHandles.push_back(drawObjectHandle(c));
  const std::string scaleList = c.drawing.annotationScales.empty() ? std::string() : drawObjectHandle(c);

  // The named object dictionary comes first and refers to the handles drawn above, whose objects
  // are written later in this section.
  writeNamedObjectDictionary(out, c, plotSettingsDictionary, scaleList);
  writeMaterialObjects(out, c);
  writeVisualStyleObjects(out, c);
  writeDictionaryVariables(out, c);
  writeGroupObjects(out, c);
  if (!c.sectionManager.empty()) writeSectionManagerObject(out, c.sectionManager, c.namedObjectDictionary);
  writeSolidHistoryObjects(out, c);
  writeSectionSettingsObjects(out, c);
  writeSunObject(out, c);
  writeLightDictionaries(out, c);
  writeLayerObjects(out, c);
  writeStyleDictionaries(out, c);
  writePlotStyleNames(out, c);
  writeClipObjects(out, c);
  writeImageObjects(out, c);
  writeStyleObjects(out, c);
  writeLayoutObjects(out, c);
  // Scale and plot-settings objects are written only when their dictionary handle was drawn.
  if (!scaleList.empty()) writeScaleObjects(out, c, scaleList, scaleHandles);
  if (!plotSettingsDictionary.empty()) {
    writePlotSettingsObjects(out, c, plotSettingsDictionary, plotSettingsHandles);
  }
  writeSummaryRecord(out, c);
  writeString(out, 0, "ENDSEC");
}

}  // namespace torv::io::dxf
