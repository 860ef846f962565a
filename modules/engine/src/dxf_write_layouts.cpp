/*
 * Writes LAYOUT and PLOTSETTINGS objects from the drawing's page setups and layouts.
 * writeLayoutObjects writes the layout dictionary with Model first, then one LAYOUT per layout.
 * Each LAYOUT is a plot-settings part built by plotSettingsOf, then a layout part, then optional
 * plot-transparency xdata. writePlotSettingsObjects writes every named page setup except *Model in
 * the same way, under the dictionary it is given. plotSettingsOf does the translating: it maps
 * device names to .pc3 file names, rewrites paper names for the PDF device, converts scales for
 * inch paper, and derives the flags, rotation and plot type.
 */
#include <cmath>
#include <ostream>

#include "dxf_write_objects.hpp"
#include "dxf_write_sections.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/core/number_text.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/layout.hpp"

namespace torv::io::dxf {
namespace {

// Converts millimetre paper sizes to inches for non-ISO paper names and for the scale numerator on
// inch paper.
constexpr double kInchesPerMillimetre = 1.0 / 25.4;

// Layout, extents, display, window (only with a window that is not
// empty); anything else as a layout.
std::int32_t plotTypeOf(const engine::PageSetup& setup) {
  switch (setup.plotArea) {
    case 0: return 5;
    case 1: return 1;
    case 2: return 0;
    case 3: return setup.plotWindow.isEmpty() ? 1 : 4;
    default: return 5;
  }
}

std::int32_t plotLayoutFlags(const engine::PageSetup& setup, bool model) {
  // The base value 512 + 32 is always set. A centred, model-space setup with scale type 0 and
  // lineweights, and a plot area other than 0, gives 544 + 4 + 16 + 128 + 1024 = 1716.
  std::int32_t flags = 512 + 32;
  if (setup.centerOnPage && setup.plotArea != 0) flags += 4;
  if (setup.scaleType == 0) flags += 16;
  if (setup.plotWithLineweights) flags += 128;
  if (model) flags += 1024;
  return flags;
}

bool isPaperBlank(char c) {
  // Underscore counts as a blank, so a name whose spaces were already turned into underscores
  // still matches.
  return c == ' ' || c == '_' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isSizeDigit(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Moves `end` back over characters of the class; how many it passed.
template <class Test>
std::size_t skipBack(std::string_view text, std::size_t& end, Test inClass) {
  const std::size_t from = end;
  while (end > 0 && inClass(text[end - 1])) --end;
  return from - end;
}

bool endsWithWord(std::string_view text, std::size_t& end, std::string_view word) {
  // The comparison ignores ASCII case, and end moves before the word only when it matches.
  if (end < word.size() || !core::sameIgnoringAsciiCase(text.substr(end - word.size(), word.size()), word)) {
    return false;
  }
  end -= word.size();
  return true;
}

// Whether the name ends in a bracketed size such as "(297.00 x 210.00 MM)",
// blanks and underscores allowed around every part, letters in any case.
// Read backwards from the end: each part's characters differ from those of
// the part before it, so one pass decides it, whatever the name's length.
bool endsInPaperSize(std::string_view name) {
  std::size_t end = name.size();
  skipBack(name, end, isPaperBlank);
  // Example: "ISO_A4_(210.00_x_297.00_MM)" is read back as ')', "MM", "297.00", 'x', "210.00" and
  // '(', with blanks skipped between each part.
  if (end == 0 || name[--end] != ')') return false;
  skipBack(name, end, isPaperBlank);
  if (!endsWithWord(name, end, "inches") && !endsWithWord(name, end, "mm")) return false;
  skipBack(name, end, isPaperBlank);
  if (skipBack(name, end, isSizeDigit) == 0) return false;
  skipBack(name, end, isPaperBlank);
  // The separator may be 'x' or 'X'.
  if (end == 0 || core::asciiLower(name[--end]) != 'x') return false;
  skipBack(name, end, isPaperBlank);
  if (skipBack(name, end, isSizeDigit) == 0) return false;
  skipBack(name, end, isPaperBlank);
  return end > 0 && name[end - 1] == '(';
}

std::string_view canonicalPaperName(std::string_view key) {
  // Keys are compared exactly and are all lower case, so a match depends on the form paperNameKey
  // produces. Several keys share one name; both "letter" and "ansi a (letter)" give ANSI A.
  static constexpr std::pair<std::string_view, std::string_view> kPapers[] = {
      {"iso a0", "ISO A0"},   {"iso a1", "ISO A1"},
      {"iso a2", "ISO A2"},   {"iso a3", "ISO A3"},
      {"iso a4", "ISO A4"},   {"ansi a (letter)", "ANSI A"},
      {"letter", "ANSI A"},   {"ansi b (tabloid)", "ANSI B"},
      {"tabloid", "ANSI B"},  {"ledger", "ANSI B"},
      {"ansi c", "ANSI C"},   {"ansi d", "ANSI D"},
      {"ansi e", "ANSI E"},   {"arch c", "ARCH C"},
      {"arch d", "ARCH D"},   {"arch e", "ARCH E"},
  };
  for (const auto& [known, canonical] : kPapers) {
    if (key == known) return canonical;
  }
  // An empty view means the paper is unknown, and the caller then keeps the original name.
  return {};
}

std::string blanksAsUnderscores(std::string name) {
  for (char& c : name) {
    // Only spaces are replaced; tabs and other blanks are kept.
    if (c == ' ') c = '_';
  }
  return name;
}

}  // namespace

std::string plotDeviceFileName(std::string_view device) {
  static constexpr std::pair<std::string_view, std::string_view> kDevices[] = {
      {"dwg to pdf", "DWG To PDF.pc3"},
      {"publishtoweb png", "PublishToWeb PNG.pc3"},
      {"publishtoweb jpg", "PublishToWeb JPG.pc3"},
      {"default windows system printer", "Default Windows System Printer.pc3"},
  };
  // The key from stripPc3 is compared with the lower-case known names. An unknown device is
  // returned exactly as given.
  const std::string key = stripPc3(device);
  for (const auto& [known, file] : kDevices) {
    if (key == known) return std::string(file);
  }
  return std::string(device);
}

// The size is appended as text, never formatted into a fixed buffer: a
// size read from a file may have hundreds of digits.
std::string plotPaperName(const engine::PageSetup& setup) {
  const std::string& name = setup.paperSizeName;
  // Only the "dwg to pdf" device with positive sizes is rewritten; the negated comparisons also
  // turn NaN sizes away.
  if (stripPc3(setup.plotDevice) != "dwg to pdf" || !(setup.paperWidth > 0) || !(setup.paperHeight > 0)) {
    return name;
  }
  // A name that already ends in a size only has its spaces replaced.
  if (endsInPaperSize(name)) return blanksAsUnderscores(name);
  const std::string_view canonical = canonicalPaperName(paperNameKey(name));
  if (canonical.empty()) return name;
  if (!std::isfinite(setup.paperWidth) || !std::isfinite(setup.paperHeight)) return name;
  // ISO names keep millimetres, and the other names are converted to inches. For example, "letter"
  // at 215.9 × 279.4 mm becomes "ANSI_A_(8.50_x_11.00_Inches)", and ISO A4 at 210 × 297 becomes
  // "ISO_A4_(210.00_x_297.00_MM)".
  const bool iso = canonical.starts_with('I');
  const double factor = iso ? 1.0 : kInchesPerMillimetre;
  std::string sized(canonical);
  sized += " (" + core::fixedText(setup.paperWidth * factor, 2) + " x " +
           core::fixedText(setup.paperHeight * factor, 2) + (iso ? " MM)" : " Inches)");
  return blanksAsUnderscores(std::move(sized));
}

engine::PageSetup modelPageSetup(const engine::Drawing& drawing) {
  const auto found = drawing.namedPageSetups.find("*Model");
  // A drawing without a "*Model" setup gets a default-constructed page setup.
  return found != drawing.namedPageSetups.end() ? found->second : engine::PageSetup{};
}

PlotSettingsRecord plotSettingsOf(const engine::PageSetup& setup, bool model) {
  PlotSettingsRecord r;
  r.pageSetupName = setup.name;
  // An empty device is written as "None".
  r.device = setup.plotDevice.empty() ? std::string("None") : plotDeviceFileName(setup.plotDevice);
  r.paperName = plotPaperName(setup);
  r.plotStyleTable = setup.plotStyleTable;
  r.marginLeft = setup.marginLeft;
  r.marginBottom = setup.marginBottom;
  r.marginRight = setup.marginRight;
  r.marginTop = setup.marginTop;
  r.paperWidth = setup.paperWidth;
  r.paperHeight = setup.paperHeight;
  r.originX = setup.offsetX;
  r.originY = setup.offsetY;
  // The window corners are set only for plot area 3 with a non-empty window; otherwise they keep
  // the record's initial values.
  if (setup.plotArea == 3 && !setup.plotWindow.isEmpty()) {
    r.windowLowerX = setup.plotWindow.min.x;
    r.windowLowerY = setup.plotWindow.min.y;
    r.windowUpperX = setup.plotWindow.max.x;
    r.windowUpperY = setup.plotWindow.max.y;
  }
  // A scale part that is not positive becomes 1. Inch paper divides the numerator by 25.4, so 1:1
  // gives a numerator and factor of 1/25.4.
  r.scaleNumerator = setup.scalePaper > 0 ? setup.scalePaper : 1.0;
  if (setup.paperInches) r.scaleNumerator *= kInchesPerMillimetre;
  r.scaleDenominator = setup.scaleDrawing > 0 ? setup.scaleDrawing : 1.0;
  r.scaleFactor = r.scaleNumerator / r.scaleDenominator;
  r.layoutFlags = plotLayoutFlags(setup, model);
  r.paperUnits = setup.paperInches ? 0 : 1;
  // Rotation is 1 when the shape implied by width ≥ height disagrees with the landscape flag. A
  // 297 × 210 sheet marked landscape gives 0, and the same sheet marked portrait gives 1.
  r.rotation = (setup.paperWidth >= setup.paperHeight) != setup.landscape ? 1 : 0;
  r.plotType = plotTypeOf(setup);
  r.standardScaleType = setup.scaleType != 0 ? 16 : 0;
  r.shadePlotMode = setup.shadePlot;
  // A dpi of 300 selects level 2 and any other dpi selects 5; the dpi itself is written as well.
  r.shadeResolutionLevel = setup.dpi == 300 ? 2 : 5;
  r.shadeCustomDpi = setup.dpi;
  r.plotTransparency = setup.plotTransparency;
  return r;
}

// The scale goes out in full so that an inch scale reads back exactly.
void writePlotSettingsPart(std::ostream& out, const engine::PageSetup& setup, bool model) {
  const PlotSettingsRecord r = plotSettingsOf(setup, model);
  writeString(out, 100, "AcDbPlotSettings");
  writeString(out, 1, r.pageSetupName);
  writeString(out, 2, r.device);
  writeString(out, 4, r.paperName);
  writeString(out, 6, "");
  writeDouble(out, 40, r.marginLeft);
  writeDouble(out, 41, r.marginBottom);
  writeDouble(out, 42, r.marginRight);
  writeDouble(out, 43, r.marginTop);
  writeDouble(out, 44, r.paperWidth);
  writeDouble(out, 45, r.paperHeight);
  writeDouble(out, 46, r.originX);
  writeDouble(out, 47, r.originY);
  writeDouble(out, 48, r.windowLowerX);
  writeDouble(out, 49, r.windowLowerY);
  writeDouble(out, 140, r.windowUpperX);
  writeDouble(out, 141, r.windowUpperY);
  writeDoubleShortest(out, 142, r.scaleNumerator);
  writeDoubleShortest(out, 143, r.scaleDenominator);
  writeInt(out, 70, r.layoutFlags);
  writeInt(out, 72, r.paperUnits);
  writeInt(out, 73, r.rotation);
  writeInt(out, 74, r.plotType);
  writeString(out, 7, r.plotStyleTable);
  writeInt(out, 75, r.standardScaleType);
  writeDoubleShortest(out, 147, r.scaleFactor);
  writeInt(out, 76, r.shadePlotMode);
  writeInt(out, 77, r.shadeResolutionLevel);
  writeInt(out, 78, r.shadeCustomDpi);
  writeDouble(out, 148, 0.0);
  writeDouble(out, 149, 0.0);
}

void writeLayoutPart(std::ostream& out, std::string_view name, std::int32_t tabOrder,
                     std::string_view blockRecordHandle, bool model, double paperWidth, double paperHeight) {
  writeString(out, 100, "AcDbLayout");
  writeString(out, 1, name);
  writeInt(out, 70, model ? 1 : 0);
  writeInt(out, 71, tabOrder);
  writeDouble(out, 10, 0.0);
  writeDouble(out, 20, 0.0);
  writeDouble(out, 11, paperWidth);
  writeDouble(out, 21, paperHeight);
  for (const std::int32_t code : {12, 22, 32}) writeDouble(out, code, 0.0);
  for (const std::int32_t code : {14, 24, 34}) writeDouble(out, code, 1e20);
  for (const std::int32_t code : {15, 25, 35}) writeDouble(out, code, -1e20);
  writeDouble(out, 146, 0.0);
  for (const std::int32_t code : {13, 23, 33}) writeDouble(out, code, 0.0);
  writeDouble(out, 16, 1.0);
  writeDouble(out, 26, 0.0);
  writeDouble(out, 36, 0.0);
  writeDouble(out, 17, 0.0);
  writeDouble(out, 27, 1.0);
  writeDouble(out, 37, 0.0);
  writeInt(out, 76, 1);
  // The block record is written with the BLOCKS section's records.
  if (laterSectionRecordsWritten()) writeString(out, 330, blockRecordHandle);
}

void writePlotTransparency(std::ostream& out, const engine::PageSetup& setup) {
  if (!setup.plotTransparency) return;
  writeString(out, 1001, "PLOTTRANSPARENCY");
  writeInt(out, 1071, 1);
}

void writeLayout(std::ostream& out, const WriterContext& context, std::string_view layoutHandle,
                 const engine::PageSetup& setup, std::string_view name, std::int32_t tabOrder,
                 std::string_view blockRecordHandle, bool model, const engine::Layout* layout) {
  writeString(out, 0, "LAYOUT");
  writeString(out, 5, layoutHandle);
  writeString(out, 330, context.layoutDictionary);
  writePlotSettingsPart(out, setup, model);
  // Without a Layout, as for the model layout, a fixed 420 × 297 paper size is written.
  const double width = layout != nullptr ? layout->paperWidth : 420.0;
  const double height = layout != nullptr ? layout->paperHeight : 297.0;
  writeLayoutPart(out, name, tabOrder, blockRecordHandle, model, width, height);
  writePlotTransparency(out, setup);
}

void writeLayoutObjects(std::ostream& out, const WriterContext& c) {
  // Model always comes first, with the model layout handle. Entries whose layout is null are left
  // out of both the dictionary and the LAYOUT records.
  DictionaryEntries entries{{"Model", c.modelLayout}};
  for (const LayoutEntry& entry : c.layouts) {
    if (entry.layout != nullptr) entries.emplace_back(entry.layout->name, entry.layoutHandle);
  }
  writeDictionary(out, c.layoutDictionary, c.namedObjectDictionary, entries);

  engine::PageSetup model = modelPageSetup(c.drawing);
  // A setup still named "*Model" is written with an empty page setup name.
  if (model.name == "*Model") model.name.clear();
  // at() throws std::out_of_range if no "*Model_Space" block record handle was reserved.
  writeLayout(out, c, c.modelLayout, model, "Model", 0, c.blockRecordHandles.at("*Model_Space"), true, nullptr);
  for (const LayoutEntry& entry : c.layouts) {
    if (entry.layout == nullptr) continue;
    const engine::Layout& layout = *entry.layout;
    writeLayout(out, c, entry.layoutHandle, layout.pageSetup, layout.name, layout.tabOrder, entry.blockRecordHandle,
                false, &layout);
  }
}

std::vector<const engine::PageSetup*> plotSettingsPageSetups(const engine::Drawing& drawing) {
  std::vector<const engine::PageSetup*> setups;
  for (const auto& [name, setup] : drawing.namedPageSetups) {
    // Unnamed setups and *Model are skipped. The order follows namedPageSetups and is paired by
    // position with the reserved handles.
    if (!name.empty() && name != "*Model") setups.push_back(&setup);
  }
  return setups;
}

void writePlotSettingsObjects(std::ostream& out, const WriterContext& context, std::string_view dictionary,
                              const std::vector<std::string>& handles) {
  const std::vector<const engine::PageSetup*> setups = plotSettingsPageSetups(context.drawing);
  DictionaryEntries entries;
  // Pairing stops at the shorter list, and the records below are written only for the paired
  // setups.
  for (std::size_t i = 0; i < setups.size() && i < handles.size(); ++i) {
    entries.emplace_back(setups[i]->name, handles[i]);
  }
  writeDictionary(out, dictionary, context.namedObjectDictionary, entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    writeString(out, 0, "PLOTSETTINGS");
    writeString(out, 5, handles[i]);
    writeString(out, 102, "{ACAD_REACTORS");
    writeString(out, 330, dictionary);
    writeString(out, 102, "}");
    writeString(out, 330, dictionary);
    // A setup with a plot area other than 0 is flagged as model, which adds 1024 to its layout
    // flags.
    writePlotSettingsPart(out, *setups[i], setups[i]->plotArea != 0);
    writePlotTransparency(out, *setups[i]);
  }
}

}  // namespace torv::io::dxf
