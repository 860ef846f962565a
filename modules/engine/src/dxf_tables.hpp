#pragma once

#include <istream>
#include <string_view>

#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_pairs.hpp"

// The table readers of the TABLES section. Each reads into the TABLES
// loop's pair and returns with the pair that ended its table in it:
// 0 "ENDTAB", or 0 "ENDSEC" / 0 "EOF", which the loop then acts on so that
// a table left open does not swallow the sections after it. False when a
// read failed (the input ended).
namespace torv::io::dxf {

// Whether the pair ends a table: 0 "ENDTAB", "ENDSEC" or "EOF".
[[nodiscard]] bool endsTable(const GroupCodePair& pair) noexcept;
// Whether the pair ends the section for the TABLES loop: 0 "ENDSEC" or "EOF".
[[nodiscard]] bool endsSection(const GroupCodePair& pair) noexcept;

// The walk shared by the record tables: a code-0 pair of the record name
// opens a record (`start`), its other pairs go to `take`, and the next
// code-0 pair or the end of the input closes it (`apply`).
template <class Reader>
bool readRecordTable(std::istream& in, GroupCodePair& pair, std::string_view recordName, Reader& reader) {
  bool open = false;
  while (readGroupCodePair(in, pair)) {
    if (pair.code != 0) {
      if (open) reader.take(pair);
      continue;
    }
    if (open) reader.apply();
    open = false;
    if (endsTable(pair)) return true;
    if (pair.value == recordName) {
      reader.start();
      open = true;
    }
  }
  if (open) reader.apply();
  return false;
}

// `pair` holds the pair after the table name; a code-0 one is read as the
// table's first.
bool parseLayerTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair);
bool readLinetypeTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair);
bool readTextStyleTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair);
bool readViewportTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair);
bool readViewTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair);
bool readUcsTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair);
bool readAppIdTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair);
bool readBlockRecordTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair);
bool readDimStyleTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair);

// Gives the linetype elements waiting for a style the text style or shape
// file their handle names.
void resolveLinetypeElementStyles(engine::Drawing& drawing);

}  // namespace torv::io::dxf
