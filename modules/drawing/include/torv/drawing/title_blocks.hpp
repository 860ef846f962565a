#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/sheet_size.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class BlockReferenceEntity;
class Drawing;
class Layout;
class TableEntity;
struct Block;
}  // namespace torv::engine

namespace torv::kest::model {
class Design;
}

// Title blocks: one per sheet, a reference of the standard's title block
// with one attribute per field, marked by a "titleblock" record that lists
// the fields the user typed. Revisions: a table on the first sheet whose
// "revisions" record holds the whole history, and revision tags. Nothing
// here saves the drawing.
namespace torv::kest::drawing {

class DrawingFile;

// Draws the sheet's title block with empty fields.
[[nodiscard]] core::Result<bool> addTitleBlock(DrawingFile& file, const std::string& sheet);
// A title block on every sheet without one; refusals are passed over.
void addMissingTitleBlocks(DrawingFile& file);
// TITLE, DWGNO, MATERIAL, MASS, SCALE, SHEET, REV, DRAWN, DATE, COMPANY.
[[nodiscard]] const std::vector<std::string>& titleFieldTags();
// Tag to value; empty when the sheet or its title block is missing.
[[nodiscard]] std::optional<std::map<std::string, std::string>> titleFields(const DrawingFile& file,
                                                                          const std::string& sheet);
// Types a field, which later fills then leave alone; an empty value gives
// the field back to the design.
[[nodiscard]] core::Result<bool> setTitleField(DrawingFile& file, const std::string& sheet, const std::string& field,
                                               const std::string& value);
// Fills the fields of the sheets that show the design and were not typed.
// DATE and DRAWN are written only while empty; an empty author writes none.
void fillTitleBlocks(DrawingFile& file, const model::Design& design, const std::string& date,
                     const std::string& author);
// The ten built-in templates, ISO A4 ... A0 then ASME A ... E, as .dwt files
// in the folder; the paths written, or the first failure.
[[nodiscard]] core::Result<std::vector<std::filesystem::path>> writeTemplates(const std::filesystem::path& folder);

struct Revision {
  std::string letter;
  std::string description;
  std::string date;
  std::string approved;

  [[nodiscard]] bool operator==(const Revision&) const = default;
};

// The new letter. Redraws the revision table on the first sheet and writes
// the letter into every REV field that was not typed.
[[nodiscard]] core::Result<std::string> addRevision(DrawingFile& file, const std::string& description,
                                                    const std::string& date, const std::string& approved);
// Oldest first; an unreadable record gives none.
[[nodiscard]] std::vector<Revision> revisionsOf(const DrawingFile& file);
// A triangle with the letter at the sheet point.
[[nodiscard]] core::Result<bool> addRevisionTag(DrawingFile& file, const std::string& sheet, math::Vector2 point,
                                                const std::string& letter);

namespace detail {

// The standard's title block, made once per drawing; a block of that name
// already there is taken as it is.
engine::Block& titleBlockDefinition(engine::Drawing& drawing, Standard standard);
// The first block reference in draw order carrying a "titleblock" record.
[[nodiscard]] engine::BlockReferenceEntity* titleBlockOf(const engine::Layout& layout);
void writeTitleBlockRecord(engine::Drawing& drawing, engine::BlockReferenceEntity& block, const std::string& sheet,
                           Standard standard, const std::vector<std::string>& fixed);
// The typed tags; none when the record's list cannot be read.
[[nodiscard]] std::vector<std::string> fixedTitleFields(const engine::BlockReferenceEntity& block);
// Every attribute of exactly that tag.
void setAttributeValue(engine::BlockReferenceEntity& block, const std::string& tag, const std::string& value);
// "2 : 1", "1 : 2", "1 : 3.33333": six significant digits.
[[nodiscard]] std::string scaleText(double scale);

// The drawing's revision table and, when asked, its layout; null when none.
[[nodiscard]] engine::TableEntity* revisionTable(const engine::Drawing& drawing, engine::Layout** layout = nullptr);
// Counted in the letters A ... Y without I, O, Q, S, X, Z: Y gives AA.
[[nodiscard]] std::string nextRevisionLetter(const std::string& previous);

}  // namespace detail
}  // namespace torv::kest::drawing
