#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/dimension_definition.hpp"
#include "torv/math/vector.hpp"

// Drawing symbols: notes, feature control frames, datum feature symbols and
// surface texture marks. A symbol is a small group of entities on one sheet,
// each carrying the same "symbol" record with the symbol's id and its whole
// description, from which it is drawn again when its view changes. Nothing
// here saves the drawing.
namespace torv::kest::drawing {

class DrawingFile;

enum class SymbolKind : std::int32_t { note = 0, tolerance = 1, datum = 2, surfaceTexture = 3 };

struct SymbolSpec {
  SymbolKind kind = SymbolKind::note;
  std::optional<Anchor> anchor;
  // Anchored: from the anchor's sheet point to the symbol; else the sheet point.
  math::Vector2 place;
  std::string sheet;  // of a symbol without anchor
  std::string text;   // a note's text, a datum's letter, a surface's text
  // Feature control frames only.
  std::string characteristic;
  std::string tolerance;
  bool diameter = false;
  std::string modifier;  // "", "M" or "L"
  std::vector<std::string> datums;
  // Surface texture only: "any", "required" or "prohibited".
  std::string removal = "required";

  [[nodiscard]] bool operator==(const SymbolSpec&) const = default;
};

struct PlacedSymbol {
  int id = 0;
  SymbolSpec description;
  bool detached = false;
};

// "note", "tolerance", "datum", "surface_texture"; an unknown value is a note.
[[nodiscard]] std::string symbolKindName(SymbolKind kind);
// The fourteen geometric characteristics, position first.
[[nodiscard]] const std::vector<std::string>& characteristicNames();
// Compact JSON; members that do not belong to the kind are left out.
[[nodiscard]] std::string symbolSpecToJson(const SymbolSpec& description);
// None unless the text is a JSON object. A "datums" that is not an array,
// or a member of the wrong JSON type, throws the library's type error.
[[nodiscard]] std::optional<SymbolSpec> symbolSpecFromJson(const std::string& text);

// The new symbol's id.
[[nodiscard]] core::Result<int> addSymbol(DrawingFile& file, SymbolSpec description);
[[nodiscard]] core::Result<bool> removeSymbol(DrawingFile& file, int id);
// One per id, ascending; symbols whose record cannot be read are passed over.
[[nodiscard]] std::vector<PlacedSymbol> symbolsOf(const DrawingFile& file);
// Draws the view's anchored symbols again; how many lost their anchor.
int refreshSymbols(DrawingFile& file, const std::string& view);

}  // namespace torv::kest::drawing
