/*
 * Writes the ACAD_MATERIAL and ACAD_VISUALSTYLE dictionaries, each followed by the objects it
 * lists. The object handles come from the WriterContext, and each writer does nothing unless its
 * handle list matches the drawing's list in length. Both dictionaries are owned by the named
 * object dictionary, and every object points back to its dictionary as reactor and owner.
 * Materials with extension records draw new handles during the write for an extension dictionary
 * and its XRECORDs, which is why the material writer needs a mutable context.
 */
#include "dxf_write_render_objects.hpp"

#include <algorithm>
#include <ostream>
#include <string_view>
#include <utility>

#include "dxf_write_objects.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/render_record_groups.hpp"

namespace torv::io::dxf {
namespace {

// The same handle goes out twice: once inside the reactor group and once as the object's owner.
void writeRenderReactor(std::ostream& out, std::string_view owner) {
  writeString(out, 102, "{ACAD_REACTORS");
  writeString(out, 330, owner);
  writeString(out, 102, "}");
  writeString(out, 330, owner);
}

// Integer values are narrowed to 32 bits; reals are written to 17 significant digits.
void writeTypedGroups(std::ostream& out, const std::vector<engine::GroupValue>& groups) {
  for (const engine::GroupValue& group : groups) {
    switch (group.kind) {
      case engine::GroupValue::Kind::Text: writeString(out, group.code, group.text); break;
      case engine::GroupValue::Kind::Integer: writeInt(out, group.code, static_cast<std::int32_t>(group.integer)); break;
      case engine::GroupValue::Kind::Real: writeDoubleG17(out, group.code, group.real); break;
    }
  }
}

void writeMaterialExtension(std::ostream& out, WriterContext& c, const engine::Material& material,
                            std::string_view materialHandle, std::string_view dictionary) {
  // Every record's handle is drawn before the dictionary is written, because the dictionary lists
  // them. The entries keep extension order rather than being sorted; they are hard-owned and carry
  // no reactor.
  std::vector<std::string> records;
  for (std::size_t i = 0; i < material.extension.size(); ++i) records.push_back(handleToHex(nextFreeHandle(c)));
  DictionaryEntries entries;
  for (std::size_t i = 0; i < records.size(); ++i) entries.emplace_back(material.extension[i].first, records[i]);
  writeHardOwnerDictionary(out, dictionary, materialHandle, false, entries);
  // Each XRECORD follows the dictionary and is owned by it, holding that extension entry's stored
  // groups as they came.
  for (std::size_t i = 0; i < records.size(); ++i) {
    writeXrecordHeader(out, records[i], dictionary);
    writeRawValues(out, material.extension[i].second);
  }
}

void writeMaterial(std::ostream& out, WriterContext& c, const engine::Material& material, std::string_view handle) {
  // Drawn before the records' handles, so the dictionary gets the lower number. It stays empty
  // when there is no extension, and then no ACAD_XDICTIONARY group is written.
  const std::string dictionary = material.extension.empty() ? std::string() : handleToHex(nextFreeHandle(c));
  writeString(out, 0, "MATERIAL");
  writeString(out, 5, handle);
  if (!dictionary.empty()) {
    writeString(out, 102, "{ACAD_XDICTIONARY");
    writeString(out, 360, dictionary);
    writeString(out, 102, "}");
  }
  writeRenderReactor(out, c.materialDictionary);
  writeString(out, 100, "AcDbMaterial");
  writeTypedGroups(out, engine::materialToGroups(material));
  writeRawValues(out, material.xdata);
  // The extension dictionary and its records are written straight after their material.
  if (!dictionary.empty()) writeMaterialExtension(out, c, material, handle, dictionary);
}

}  // namespace

// A single counter runs over the whole list, e.g. ["*Flat", "Shaded", "*Gouraud"] gives ["*A1",
// "Shaded", "*A2"].
std::vector<std::string> visualStyleDictionaryKeys(const std::vector<engine::VisualStyle>& styles) {
  std::vector<std::string> keys;
  int starred = 0;
  for (const engine::VisualStyle& style : styles) {
    keys.push_back(style.name.starts_with('*') ? "*A" + std::to_string(++starred) : style.name);
  }
  return keys;
}

void writeMaterialObjects(std::ostream& out, WriterContext& context) {
  const std::vector<engine::Material>& materials = context.drawing.materials;
  if (materials.empty() || context.materialOrder.size() != materials.size()) return;
  DictionaryEntries entries;
  for (std::size_t i = 0; i < materials.size(); ++i) entries.emplace_back(materials[i].name, context.materialOrder[i]);
  // The dictionary is sorted by name, while the MATERIAL objects below follow list order with the
  // handles of materialOrder.
  writeOwnedDictionary(out, context.materialDictionary, context.namedObjectDictionary, sortedByName(std::move(entries)));
  for (std::size_t i = 0; i < materials.size(); ++i) writeMaterial(out, context, materials[i], context.materialOrder[i]);
}

void writeVisualStyleObjects(std::ostream& out, const WriterContext& context) {
  const std::vector<engine::VisualStyle>& styles = context.drawing.visualStyles;
  if (styles.empty() || context.visualStyleHandles.size() != styles.size()) return;
  const std::vector<std::string> keys = visualStyleDictionaryKeys(styles);
  DictionaryEntries entries;
  for (std::size_t i = 0; i < styles.size(); ++i) entries.emplace_back(keys[i], context.visualStyleHandles[i]);
  // As with materials, the entries are sorted by key but the VISUALSTYLE objects follow list
  // order.
  writeOwnedDictionary(out, context.visualStyleDictionary, context.namedObjectDictionary, sortedByName(std::move(entries)));
  for (std::size_t i = 0; i < styles.size(); ++i) {
    writeString(out, 0, "VISUALSTYLE");
    writeString(out, 5, context.visualStyleHandles[i]);
    writeRenderReactor(out, context.visualStyleDictionary);
    writeString(out, 100, "AcDbVisualStyle");
    writeTypedGroups(out, engine::visualStyleToGroups(styles[i]));
  }
}

}  // namespace torv::io::dxf
