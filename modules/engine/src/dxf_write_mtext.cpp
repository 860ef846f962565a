/*
 * Writes MTEXT entities as DXF records: one record for the whole text, or, when column settings
 * apply and a writer is active and the output is not DWG-bound, one record per laid-out column.
 * For columns, the content is laid out with the drawing's font metrics. columnStarts finds where
 * each column begins, and columnText rebuilds each slice as escaped text wrapped in inline codes
 * from mtextRunCodes. Handles for the later columns are reserved before any record is written, so
 * the first record's ACAD xdata can list them. Each piece is then shifted along the text direction
 * by column width plus gutter.
 */
#include <algorithm>
#include <cmath>
#include <ostream>

#include "dxf_write_entity_records.hpp"
#include "dxf_writer_context.hpp"
#include "torv/core/number_text.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/mtext_layout.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/text_metrics.hpp"

namespace torv::io::dxf {
namespace {

using engine::XdataValue;

// Text longer than this is written as code-3 groups of exactly this many bytes before a final
// code-1 group: 600 bytes gives 250 and 250 under 3, then 100 under 1, while exactly 500 gives one
// 250 under 3 and 250 under 1.
constexpr std::size_t kChunkBytes = 250;
// Bits of bgFlags; when either is set, writeMtextPiece adds background colour, scale and
// transparency after the flags.
constexpr std::int32_t kFillWithColour = 1;
constexpr std::int32_t kFillWithWindowColour = 2;

using RunPlace = std::pair<std::size_t, std::size_t>;  // (run index, byte offset)

// Xdata items: group 1000 carries a string, group 1070 an integer.
XdataValue columnTextItem(std::string text) { return {1000, std::move(text)}; }
XdataValue columnIntegerItem(std::int32_t value) { return {1070, value}; }

// A keyed entry is an integer key item followed by its value, so the column xdata reads as
// key/value pairs.
void addKeyed(std::vector<XdataValue>& items, std::int32_t key, XdataValue value) {
  items.push_back(columnIntegerItem(key));
  items.push_back(std::move(value));
}

// Where each column's text begins: column 0 at the start, a later one at
// the first line laid into it, or at the end when no line reached it.
std::vector<RunPlace> columnStarts(const engine::MTextLayout& layout) {
  // A column count below 1 counts as one column, so starts is never empty and starts[0] always
  // exists.
  const auto columns = static_cast<std::size_t>(std::max(layout.columnCount, 1));
  // Columns no line reaches start at the end of the runs, so their text comes out empty.
  std::vector<RunPlace> starts(columns, RunPlace{layout.runs.size(), 0});
  starts[0] = {0, 0};
  const std::size_t lines = std::min(layout.lineStarts.size(), layout.lineColumns.size());
  for (std::size_t k = lines; k-- > 0;) {
    const int column = layout.lineColumns[k];
    // Column 0 keeps its {0, 0} start, and column numbers outside the range are ignored.
    if (column > 0 && static_cast<std::size_t>(column) < columns) starts[static_cast<std::size_t>(column)] = layout.lineStarts[k];
  }
  return starts;
}

// Backslash and braces delimit formatting codes, so each gets a backslash in front: "a{b}" becomes
// "a\{b\}".
std::string escapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    if (ch == '\\' || ch == '{' || ch == '}') out += '\\';
    out += ch;
  }
  return out;
}

std::string stackBody(const engine::MTextRun& run) {
  // A zero separator falls back to '^'.
  const char separator = run.stackSeparator != 0 ? static_cast<char>(run.stackSeparator) : '^';
  return "\\S" + run.stackTop + separator + run.stackBottom + ";";
}

// Gathers the runs from begin up to the exclusive end place; an offset inside a run cuts that
// run's text.
std::string columnText(const engine::MTextLayout& layout, RunPlace begin, RunPlace end) {
  std::string out;
  // An end that falls inside a run takes that run up to its offset: end {5, 3} reads runs up to
  // index 5, while end {5, 0} stops after run 4.
  const std::size_t last = std::min(end.first + (end.second > 0 ? 1 : 0), layout.runs.size());
  for (std::size_t r = begin.first; r < last; ++r) {
    const engine::MTextRun& run = layout.runs[r];
    // A column that begins mid-run shares that run with the previous column, which already wrote
    // its break or stack, so they are not written twice.
    const bool startsInside = r == begin.first && begin.second > 0;
    if (run.isBreak) {
      if (!startsInside) out += "\\P";
      continue;
    }
    std::string body;
    if (run.stackKind != 0) {
      if (!startsInside) body = stackBody(run);
    } else {
      // Offsets are clamped to the run's text, and only the first and last runs of the slice are
      // cut.
      const std::size_t from = std::min(r == begin.first ? begin.second : 0, run.text.size());
      const std::size_t to = std::min(r == end.first ? end.second : run.text.size(), run.text.size());
      if (to > from) body = escapedText(std::string_view(run.text).substr(from, to - from));
    }
    const std::string codes = mtextRunCodes(run);
    // Codes are wrapped with the body in braces so they apply only to this run; a run without
    // codes is written bare.
    out += codes.empty() ? body : "{" + codes + body + "}";
  }
  return out;
}

bool splitsIntoColumns(const engine::MTextEntity& mtext) {
  // Splitting needs a column type, a positive width (NaN fails the test), a current writer for
  // handles, and output not bound for DWG.
  return mtext.columns.type != 0 && mtext.columns.width > 0 && currentWriter() != nullptr && !dwgBoundOutput();
}

std::vector<std::string> columnPieces(const engine::MTextEntity& mtext, const engine::Drawing& drawing) {
  engine::MTextLayoutParams params;
  params.height = mtext.height;
  params.width = mtext.width;
  params.attachment = mtext.attachment;
  params.lineSpacing = mtext.lineSpacingFactor;
  // Scale 1 keeps column width, gutter and heights in drawing units, the same units the pieces are
  // offset in.
  mtextColumnLayoutSettings(mtext, params, 1.0);
  const engine::MTextMeasure measure = engine::mtextMeasureFor(drawing.textFontSpec(mtext.textStyle));
  // Gives one string per column, as counted by columnStarts.
  return mtextColumnTexts(engine::layoutMText(mtext.content, params, measure));
}

// ByLayer goes out as 256 and ByBlock as 0 under group 63. An RGB colour writes 7 under 63 plus a
// packed 421 value: red 255, green 128, blue 0 gives 16744448.
void writeBackgroundColour(std::ostream& out, const engine::Color& colour) {
  switch (colour.method) {
    case engine::ColorMethod::ByLayer: writeInt(out, 63, 256); break;
    case engine::ColorMethod::ByBlock: writeInt(out, 63, 0); break;
    case engine::ColorMethod::Aci: writeInt(out, 63, colour.index); break;
    case engine::ColorMethod::Rgb:
      writeInt(out, 63, 7);
      writeInt(out, 421, colour.red * 65536 + colour.green * 256 + colour.blue);
      break;
  }
}

// Byte positions, so a multi-byte character may straddle two groups; the
// reader joins the groups before decoding.
void writeChunkedText(std::ostream& out, std::string_view text, std::int32_t chunkCode, std::int32_t lastCode) {
  while (text.size() > kChunkBytes) {
    writeString(out, chunkCode, text.substr(0, kChunkBytes));
    text.remove_prefix(kChunkBytes);
  }
  writeString(out, lastCode, text);
}

// For DWG-bound output, the column setup travels as an embedded-object block after the text. Its
// direction under 10 is the unit vector of the rotation, and each manual column height goes out
// under its own 46.
void writeEmbeddedObject(std::ostream& out, const engine::MTextEntity& mtext) {
  const engine::MTextColumns& columns = mtext.columns;
  writeString(out, 101, "Embedded Object");
  writeInt(out, 70, 1);
  writePlanePoint(out, 10, {std::cos(mtext.rotation), std::sin(mtext.rotation)}, 0);
  writePlanePoint(out, 11, mtext.position, mtext.elevation);
  writeDouble(out, 40, mtext.width);
  writeDouble(out, 41, mtext.definedHeight);
  writeDouble(out, 42, mtext.width);
  writeDouble(out, 43, mtext.definedHeight);
  writeInt(out, 71, columns.type);
  writeInt(out, 72, columns.count);
  writeDouble(out, 44, columns.width);
  writeDouble(out, 45, columns.gutter);
  writeInt(out, 73, columns.autoHeight ? 1 : 0);
  writeInt(out, 74, columns.flowReversed ? 1 : 0);
  for (const double height : columns.heights) writeDouble(out, 46, height);
}

// Writes one MTEXT record whose insertion point moves offset units along the rotation: with
// rotation 0, width 10 and gutter 2, the third column gets offset 24, so x grows by 24.
void writeMtextPiece(std::ostream& out, const engine::MTextEntity& mtext, std::string_view text, double offset,
                     bool split) {
  const double r = mtext.rotation;
  const math::Vector2 position{mtext.position.x + offset * std::cos(r), mtext.position.y + offset * std::sin(r)};
  writeString(out, 0, "MTEXT");
  writeEntityHeader(out, mtext, "AcDbMText");
  writePlanePoint(out, 10, position, mtext.elevation);
  writeDouble(out, 40, mtext.height);
  // A split piece is as wide as one column; an unsplit record keeps the full width.
  writeDouble(out, 41, split ? mtext.columns.width : mtext.width);
  writeInt(out, 71, mtext.attachment);
  // A negative normal z gets the direction vector under 11 instead of an angle; otherwise only a
  // nonzero rotation is written, in degrees under 50.
  if (mtext.normal.z < 0) {
    writePlanePoint(out, 11, {std::cos(r), std::sin(r)}, 0);
  } else if (r != 0) {
    writeDouble(out, 50, r * kDegreesPerRadian);
  }
  writeString(out, 7, textStyleNameFor(mtext.textStyle));
  if (mtext.lineSpacingFactor != 1) writeDouble(out, 44, mtext.lineSpacingFactor);
  if (mtext.bgFlags != 0) {
    writeInt(out, 90, mtext.bgFlags);
    // DWG-bound output writes the background attributes whenever any flag is set, not only for the
    // fill bits.
    if ((mtext.bgFlags & (kFillWithColour | kFillWithWindowColour)) != 0 || dwgBoundOutput()) {
      writeBackgroundColour(out, mtext.bgColor);
      writeDouble(out, 45, mtext.bgScale);
      writeInt(out, 441, mtext.bgTransparency);
    }
  }
  if (mtext.definedHeight > 0) writeDouble(out, 46, mtext.definedHeight);
  writeChunkedText(out, text, 3, 1);
  if (mtext.columns.type != 0 && dwgBoundOutput()) writeEmbeddedObject(out, mtext);
}

}  // namespace

// Returns with params untouched when there is no column type or the width is not positive.
// Otherwise, lengths are multiplied by scale, a negative defined height becomes 0, counts below 2
// become 1, and type 2 marks the columns dynamic.
void mtextColumnLayoutSettings(const engine::MTextEntity& mtext, engine::MTextLayoutParams& params, double scale) {
  const engine::MTextColumns& columns = mtext.columns;
  if (columns.type == 0 || !(columns.width > 0)) return;
  params.columnWidth = columns.width * scale;
  params.columnGutter = columns.gutter * scale;
  params.columnHeight = mtext.definedHeight < 0 ? 0.0 : mtext.definedHeight * scale;
  params.columnHeights.clear();
  // Per-column heights are taken only for dynamic columns without auto height; otherwise the list
  // stays cleared.
  if (columns.type == 2 && !columns.autoHeight) {
    for (const double height : columns.heights) params.columnHeights.push_back(height * scale);
  }
  params.columnCount = columns.count < 2 ? 1 : columns.count;
  params.dynamicColumns = columns.type == 2;
}

// Builds the inline codes in a fixed order, each skipped at its neutral value. An empty font name
// writes no \f, a negative colour no \C, and colour 3 gives "\C3;".
std::string mtextRunCodes(const engine::MTextRun& run) {
  std::string codes;
  if (!run.fontName.empty()) {
    codes += "\\f" + run.fontName + "|b" + (run.bold ? "1" : "0") + "|i" + (run.italic ? "1" : "0") + ";";
  }
  if (run.color >= 0) codes += "\\C" + std::to_string(run.color) + ";";
  // NaN differs from every value, so it is written.
  if (run.heightFactor != 1) codes += "\\H" + core::generalText(run.heightFactor, 6) + "x;";
  if (run.widthFactor != 1) codes += "\\W" + core::generalText(run.widthFactor, 6) + ";";
  if (run.oblique != 0) codes += "\\Q" + core::generalText(run.oblique, 6) + ";";
  if (run.tracking != 1) codes += "\\T" + core::generalText(run.tracking, 6) + ";";
  // \A is the vertical alignment of the run's characters, as the run
  // parser reads it back.
  if (run.verticalAlign != 0) codes += "\\A" + std::to_string(run.verticalAlign) + ";";
  // These toggle codes take no terminating semicolon.
  if (run.underline) codes += "\\L";
  if (run.overline) codes += "\\O";
  if (run.strikeThrough) codes += "\\K";
  return codes;
}

// Each column's text ends where the next one starts, and the last runs to the end of the runs.
std::vector<std::string> mtextColumnTexts(const engine::MTextLayout& layout) {
  const std::vector<RunPlace> starts = columnStarts(layout);
  std::vector<std::string> texts;
  texts.reserve(starts.size());
  for (std::size_t c = 0; c < starts.size(); ++c) {
    const RunPlace end = c + 1 < starts.size() ? starts[c + 1] : RunPlace{layout.runs.size(), 0};
    texts.push_back(columnText(layout, starts[c], end));
  }
  return texts;
}

// Every piece carries the column info block, and only the first piece adds the column list. Its
// count is the other handles plus one, so three pieces write 3 followed by two 1005 handles.
std::vector<engine::XdataValue> mtextColumnXdata(const engine::MTextColumns& columns,
                                                 const std::vector<std::string>& otherColumnHandles,
                                                 bool firstPiece) {
  std::vector<XdataValue> items{columnTextItem("ACAD_MTEXT_COLUMN_INFO_BEGIN")};
  addKeyed(items, 75, columnIntegerItem(columns.type));
  addKeyed(items, 79, columnIntegerItem(columns.autoHeight ? 1 : 0));
  addKeyed(items, 76, columnIntegerItem(columns.count));
  addKeyed(items, 78, columnIntegerItem(columns.flowReversed ? 1 : 0));
  addKeyed(items, 48, {1040, columns.width});
  addKeyed(items, 49, {1040, columns.gutter});
  // Manual heights are written only for dynamic columns without auto height and with a non-empty
  // list, with the count item before the values.
  if (columns.type == 2 && !columns.autoHeight && !columns.heights.empty()) {
    addKeyed(items, 50, columnIntegerItem(static_cast<std::int32_t>(columns.heights.size())));
    for (const double height : columns.heights) items.push_back({1040, height});
  }
  items.push_back(columnTextItem("ACAD_MTEXT_COLUMN_INFO_END"));
  if (!firstPiece) return items;
  items.push_back(columnTextItem("ACAD_MTEXT_COLUMNS_BEGIN"));
  addKeyed(items, 47, columnIntegerItem(static_cast<std::int32_t>(otherColumnHandles.size() + 1)));
  for (const std::string& handle : otherColumnHandles) items.push_back({1005, handle});
  items.push_back(columnTextItem("ACAD_MTEXT_COLUMNS_END"));
  return items;
}

void writeMtextRecords(std::ostream& out, const engine::MTextEntity& mtext) {
  if (!splitsIntoColumns(mtext)) {
    // The unsplit record keeps the full content and only the entity's own xdata.
    writeMtextPiece(out, mtext, mtext.content, 0, false);
    writeXdata(out, mtext);
    return;
  }
  WriterContext& c = *currentWriter();
  const std::vector<std::string> pieces = columnPieces(mtext, c.drawing);
  // The later columns' handles are drawn now: the first record lists them.
  std::vector<std::string> handles;
  for (std::size_t j = 1; j < pieces.size(); ++j) {
    const std::uint64_t handle = nextFreeHandle(c);
    c.keptHandles.insert(handle);
    handles.push_back(handleToHex(handle));
  }
  // Piece j is offset j times this distance along the text direction.
  const double pitch = mtext.columns.width + mtext.columns.gutter;
  for (std::size_t j = 0; j < pieces.size(); ++j) {
    // Each later piece takes the handle already listed for it in the first record's xdata; the
    // first piece takes its handle as usual.
    if (j > 0) c.forcedHandle = handles[j - 1];
    writeMtextPiece(out, mtext, pieces[j], pitch * static_cast<double>(j), true);
    // The first piece appends the column xdata to the entity's own xdata records, while later
    // pieces write only the column xdata.
    if (j == 0) {
      XdataRecords extra;
      extra.emplace_back("ACAD", mtextColumnXdata(mtext.columns, handles, true));
      writeXdata(out, mtext, std::move(extra));
    } else {
      writeXdataRecords(out, {{"ACAD", mtextColumnXdata(mtext.columns, handles, false)}});
    }
  }
}

}  // namespace torv::io::dxf
