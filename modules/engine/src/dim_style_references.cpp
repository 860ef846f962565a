/*
 * Dimension-style variables whose values name records in other tables (text styles, blocks,
 * linetypes) are listed, compared and resolved against a Drawing. Comparison depends on the table:
 * block references compare by arrowBlockKey, and the others by case-free text with ByBlock and
 * empty counted alike. setTextOverrides keeps only the text overrides that differ from the current
 * style. setCurrent clears both override maps, but only when the switch succeeds.
 */
#include "torv/engine/dim_style_references.hpp"

#include <array>

#include "torv/engine/drawing.hpp"

namespace torv::engine {
namespace {

// Each row gives the variable, a group code, the table its value names and a field name.
constexpr std::array<DimStyleReferenceField, 8> kReferenceFields{{
    {"DIMTXSTY", 340, "STYLE", "textStyle"},
    {"DIMLDRBLK", 341, "BLOCK_RECORD", "leaderArrowBlock"},
    {"DIMBLK", 342, "BLOCK_RECORD", "arrowBlock"},
    {"DIMBLK1", 343, "BLOCK_RECORD", "arrowBlock1"},
    {"DIMBLK2", 344, "BLOCK_RECORD", "arrowBlock2"},
    {"DIMLTYPE", 345, "LTYPE", "dimLineLinetype"},
    {"DIMLTEX1", 346, "LTYPE", "extLine1Linetype"},
    {"DIMLTEX2", 347, "LTYPE", "extLine2Linetype"},
}};

// Keys of the built-in arrowheads; the default one is the empty key.
constexpr std::string_view kBuiltInArrowheads[] = {
    "",          "CLOSEDBLANK", "CLOSED",   "DOT",      "ARCHTICK",    "OBLIQUE",     "OPEN",
    "ORIGIN",    "ORIGIN2",     "OPEN90",   "OPEN30",   "DOTSMALL",    "DOTBLANK",    "SMALL",
    "BOXBLANK",  "BOXFILLED",   "DATUMBLANK", "DATUMFILLED", "INTEGRAL", "NONE",
};

bool referenceNamesBlock(const DimStyleReferenceField& field) { return field.table == "BLOCK_RECORD"; }

bool referenceIsByBlockOrEmpty(std::string_view text) { return text.empty() || equalsCaseFree(text, "ByBlock"); }

std::optional<std::string> resolveLinetypeReference(const Drawing& drawing, std::string_view value) {
  // ByBlock and empty resolve to empty, ByLayer to "ByLayer" in fixed case, and a known linetype
  // to its stored name. Anything else gives nullopt.
  if (referenceIsByBlockOrEmpty(value)) return std::string();
  if (equalsCaseFree(value, "ByLayer")) return std::string("ByLayer");
  if (const Linetype* linetype = drawing.linetypes.findByName(value)) return linetype->name;
  return std::nullopt;
}

std::optional<std::string> resolveArrowheadReference(const Drawing& drawing, std::string_view value) {
  // The empty check comes first, so value.front() below never reads an empty string. After it, the
  // lookup tries the exact block name, then the "_"-prefixed one, then a built-in key. That last
  // step yields the "_" name even when no such block exists.
  if (value.empty() || value == "." || arrowBlockKey(value).empty()) return std::string();
  if (const Block* block = drawing.blocks.findByName(value)) return block->name;
  const std::string_view bare = value.front() == '_' ? value.substr(1) : value;
  if (const Block* block = drawing.blocks.findByName("_" + std::string(bare))) return block->name;
  if (isBuiltInArrowhead(value)) return "_" + std::string(bare);
  return std::nullopt;
}

}  // namespace

std::span<const DimStyleReferenceField> dimStyleReferenceFields() noexcept { return kReferenceFields; }

const DimStyleReferenceField* findReferenceField(std::string_view name) noexcept {
  for (const DimStyleReferenceField& field : kReferenceFields)
    if (field.name == name) return &field;
  return nullptr;
}

bool isDimStyleReferenceVariable(std::string_view name) noexcept { return findReferenceField(name) != nullptr; }

bool isBuiltInArrowhead(std::string_view name) {
  const std::string key = arrowBlockKey(name);
  for (std::string_view builtIn : kBuiltInArrowheads)
    if (key == builtIn) return true;
  return false;
}

bool sameReferenceValue(std::string_view variable, std::string_view a, std::string_view b) {
  const DimStyleReferenceField* field = findReferenceField(variable);
  if (!field) return a == b;
  // Block references compare by arrowBlockKey, so any spellings with equal keys count as the same.
  if (referenceNamesBlock(*field)) return arrowBlockKey(a) == arrowBlockKey(b);
  if (referenceIsByBlockOrEmpty(a) && referenceIsByBlockOrEmpty(b)) return true;
  return equalsCaseFree(a, b);
}

DimTextMap textOverridesBetween(const DimStyle& base, const DimStyle& effective) {
  DimTextMap overrides;
  for (const DimStyleReferenceField& field : kReferenceFields) {
    std::string value = effective.referenceValue(field.name);
    // Only the fields that differ are recorded, each with the effective value.
    if (!sameReferenceValue(field.name, base.referenceValue(field.name), value))
      overrides.emplace(field.name, std::move(value));
  }
  return overrides;
}

std::optional<std::string> resolveDimStyleReference(const Drawing& drawing, std::string_view variable,
                                                    std::string_view value) {
  const DimStyleReferenceField* field = findReferenceField(variable);
  if (!field) return std::nullopt;
  // A text style resolves only when it exists, and it resolves to the stored name.
  if (field->table == "STYLE") {
    const TextStyle* style = drawing.textStyles.findByName(value);
    return style ? std::optional<std::string>(style->name) : std::nullopt;
  }
  if (field->table == "LTYPE") return resolveLinetypeReference(drawing, value);
  // Every row that is neither STYLE nor LTYPE is BLOCK_RECORD, so it is resolved as an arrowhead.
  return resolveArrowheadReference(drawing, value);
}

void DimStyleTable::setTextOverrides(const DimTextMap& overrides) {
  const DimStyle* style = current();
  textOverrides = style ? textOverridesBetween(*style, withTextOverrides(*style, overrides)) : DimTextMap{};
}

bool DimStyleTable::setCurrent(std::string_view name) {
  // When the switch fails, the existing overrides are kept.
  if (!NamedTable<DimStyle>::setCurrent(name)) return false;
  valueOverrides.clear();
  textOverrides.clear();
  return true;
}

}  // namespace torv::engine
