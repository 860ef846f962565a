/*
 * Turns the group pairs of a plot settings object into a page setup. readPlotSettings tells two
 * shapes apart by whether any group 142 is present. With 142, groups are filed into a
 * PlotSettingsRecord (including PLOTTRANSPARENCY extended data), and pageSetupFromRecord folds its
 * flags, scale, plot type and rotation into page setup fields. Without it, each group maps
 * directly onto a PageSetup field. The file also supplies the table of standard plot scales,
 * stores the model-space page setup, and builds lookup keys for plot devices and paper names.
 */
#include "torv/engine/dxf_plot_settings.hpp"

#include <algorithm>

#include "torv/core/ascii_case.hpp"
#include "torv/engine/dxf_pairs.hpp"

namespace torv::io::dxf {
namespace {

void readStandardGroup(PlotSettingsRecord& record, const engine::RawGroup& group) {
  // Every value is parsed both as a real and as an integer, and the code picks which one to use; a
  // repeated code overwrites the earlier value.
  const double real = toReal(group.value);
  const std::int32_t integer = toInt(group.value);
  switch (group.code) {
    case 1: record.pageSetupName = group.value; break;
    case 2: record.device = group.value; break;
    case 4: record.paperName = group.value; break;
    case 7: record.plotStyleTable = group.value; break;
    case 40: record.marginLeft = real; break;
    case 41: record.marginBottom = real; break;
    case 42: record.marginRight = real; break;
    case 43: record.marginTop = real; break;
    case 44: record.paperWidth = real; break;
    case 45: record.paperHeight = real; break;
    case 46: record.originX = real; break;
    case 47: record.originY = real; break;
    case 48: record.windowLowerX = real; break;
    case 49: record.windowLowerY = real; break;
    case 140: record.windowUpperX = real; break;
    case 141: record.windowUpperY = real; break;
    case 142: record.scaleNumerator = real; break;
    case 143: record.scaleDenominator = real; break;
    case 147: record.scaleFactor = real; break;
    case 70: record.layoutFlags = integer; break;
    case 72: record.paperUnits = integer; break;
    case 73: record.rotation = integer; break;
    case 74: record.plotType = integer; break;
    case 75: record.standardScaleType = integer; break;
    case 76: record.shadePlotMode = integer; break;
    case 77: record.shadeResolutionLevel = integer; break;
    case 78: record.shadeCustomDpi = integer; break;
    default: break;
  }
}

PlotSettingsRecord readStandardRecord(const std::vector<engine::RawGroup>& groups) {
  PlotSettingsRecord record;
  bool transparencyData = false;
  for (const engine::RawGroup& group : groups) {
    // A 1001 group starts one application's extended data, and the flag holds until the next 1001.
    // So a 1071 counts only inside PLOTTRANSPARENCY data, matched ignoring ASCII case. Neither
    // code reaches readStandardGroup.
    if (group.code == 1001) {
      transparencyData = core::sameIgnoringAsciiCase(group.value, "PLOTTRANSPARENCY");
    } else if (group.code == 1071) {
      if (transparencyData) record.plotTransparency = toInt(group.value) != 0;
    } else {
      readStandardGroup(record, group);
    }
  }
  return record;
}

void readCompactGroup(engine::PageSetup& setup, const engine::RawGroup& group) {
  const double real = toReal(group.value);
  const std::int32_t integer = toInt(group.value);
  switch (group.code) {
    case 1: setup.name = group.value; break;
    case 2: setup.plotDevice = group.value; break;
    case 4: setup.paperSizeName = group.value; break;
    case 6: setup.plotStyleTable = group.value; break;
    case 40: setup.marginLeft = real; break;
    case 41: setup.marginBottom = real; break;
    case 42: setup.marginRight = real; break;
    case 43: setup.marginTop = real; break;
    case 44: setup.paperWidth = real; break;
    case 45: setup.paperHeight = real; break;
    // Bit 1 sets landscape, bit 16 selects scale type 0 and bit 32 turns lineweights on. For
    // example, 17 gives landscape with scale type 0.
    case 70:
      setup.landscape = (integer & 1) != 0;
      setup.scaleType = (integer & 16) != 0 ? 0 : 1;
      setup.plotWithLineweights = (integer & 32) != 0;
      break;
    // Out-of-range areas are pinned, so 7 becomes 3 and -1 becomes 0.
    case 72: setup.plotArea = std::clamp(integer, 0, 3); break;
    case 73: setup.dpi = integer; break;
    case 74: setup.plotTransparency = integer != 0; break;
    case 140: setup.offsetX = real; break;
    case 141: setup.offsetY = real; break;
    case 147: setup.scalePaper = real; break;
    case 148: setup.scaleDrawing = real; break;
    default: break;
  }
}

// A paper name written with "_" for its blanks, unless it has blanks of
// its own.
std::string paperSizeName(std::string name) {
  // "A_B" becomes "A B", while "A_B C" is kept as it is.
  if (name.find(' ') == std::string::npos) std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

void applyScale(engine::PageSetup& setup, const PlotSettingsRecord& record) {
  // Needs setup.paperInches to be set before the call. With inches, a numerator of 1 gives
  // scalePaper 25.4.
  const double paperFactor = setup.paperInches ? 25.4 : 1.0;
  setup.scalePaper = paperFactor * record.scaleNumerator;
  setup.scaleDrawing = record.scaleDenominator;
  setup.scaleType = 1;
  // Flag bit 16 clear keeps the custom numerator and denominator with scale type 1.
  if ((record.layoutFlags & 16) == 0) return;
  const std::int32_t type = record.standardScaleType;
  if (type == 0) {
    setup.scaleType = 0;
  } else if (type >= 16 && type <= 32) {
    const auto& [paper, drawing] = standardPlotScales()[static_cast<std::size_t>(type - 16)];
    setup.scalePaper = paper;
    setup.scaleDrawing = drawing;
  } else if (record.scaleFactor > 0) {
    setup.scalePaper = paperFactor * record.scaleFactor;
    setup.scaleDrawing = 1;
  }
}

std::int32_t plotAreaOfType(std::int32_t plotType) {
  // Plot types 0 and 3 give area 2, types 1 and 2 give area 1, type 4 gives area 3, and every
  // other type gives 0.
  switch (plotType) {
    case 0:
    case 3: return 2;
    case 1:
    case 2: return 1;
    case 4: return 3;
    default: return 0;
  }
}

}  // namespace

const std::array<std::pair<double, double>, 17>& standardPlotScales() noexcept {
  static constexpr std::array<std::pair<double, double>, 17> kScales{{
      {1, 1}, {1, 2}, {1, 4}, {1, 8}, {1, 10}, {1, 16}, {1, 20}, {1, 30}, {1, 40},
      {1, 50}, {1, 100}, {2, 1}, {4, 1}, {8, 1}, {10, 1}, {100, 1}, {1000, 1},
  }};
  return kScales;
}

engine::PageSetup readPlotSettings(const std::vector<engine::RawGroup>& groups) {
  // Group 142 anywhere in the pairs selects the standard record shape.
  const bool standard =
      std::any_of(groups.begin(), groups.end(), [](const engine::RawGroup& group) { return group.code == 142; });
  if (standard) return pageSetupFromRecord(readStandardRecord(groups));
  engine::PageSetup setup;
  for (const engine::RawGroup& group : groups) readCompactGroup(setup, group);
  return setup;
}

engine::PageSetup pageSetupFromRecord(const PlotSettingsRecord& record) {
  engine::PageSetup setup;
  setup.name = record.pageSetupName;
  // A device of "None" or "none_device" leaves plotDevice at its default.
  if (record.device != "None" && record.device != "none_device") setup.plotDevice = plotDeviceName(record.device);
  setup.paperSizeName = paperSizeName(record.paperName);
  setup.plotStyleTable = record.plotStyleTable;
  setup.marginLeft = record.marginLeft;
  setup.marginBottom = record.marginBottom;
  setup.marginRight = record.marginRight;
  setup.marginTop = record.marginTop;
  setup.paperWidth = record.paperWidth;
  setup.paperHeight = record.paperHeight;
  setup.offsetX = record.originX;
  setup.offsetY = record.originY;
  setup.centerOnPage = (record.layoutFlags & 4) != 0;
  setup.plotWithLineweights = (record.layoutFlags & 128) != 0;
  // Paper units 0 mean inches. This must come before applyScale, which reads paperInches.
  setup.paperInches = record.paperUnits == 0;
  applyScale(setup, record);
  setup.plotArea = plotAreaOfType(record.plotType);
  if (record.plotType == 4) {
    // The window corners are sorted on each axis. For example, lower (10,5) and upper (2,8) give
    // min (2,5) and max (10,8).
    setup.plotWindow.min = {std::min(record.windowLowerX, record.windowUpperX),
                            std::min(record.windowLowerY, record.windowUpperY)};
    setup.plotWindow.max = {std::max(record.windowLowerX, record.windowUpperX),
                            std::max(record.windowLowerY, record.windowUpperY)};
  }
  const bool quarterTurned = record.rotation % 2 != 0;
  // An odd rotation flips the paper's own orientation. Paper 297 by 210 is landscape at rotation 0
  // and portrait at rotation 1.
  setup.landscape = quarterTurned != (setup.paperWidth >= setup.paperHeight);
  // A custom dpi is used only at resolution level 5 and when positive; otherwise it is 300.
  setup.dpi = record.shadeResolutionLevel == 5 && record.shadeCustomDpi > 0 ? record.shadeCustomDpi : 300;
  setup.plotTransparency = record.plotTransparency;
  setup.shadePlot = record.shadePlotMode;
  return setup;
}

void applyModelPageSetup(engine::Drawing& drawing, engine::PageSetup setup) {
  // The model setup is always stored under "*Model", replacing an existing entry or adding one.
  setup.name = "*Model";
  auto found = drawing.namedPageSetups.find(setup.name);
  engine::PageSetup* target = found != drawing.namedPageSetups.end() ? &found->second
                                                                     : drawing.namedPageSetups.add(setup.name);
  // If add returns null, nothing is stored.
  if (target != nullptr) *target = std::move(setup);
}

std::string plotDeviceName(std::string_view configuration) {
  static constexpr std::pair<std::string_view, std::string_view> kDevices[] = {
      {"dwg to pdf", "DWG to PDF"},
      {"publishtoweb png", "PublishToWeb PNG"},
      {"publishtoweb jpg", "PublishToWeb JPG"},
      {"default windows system printer", "Default Windows System Printer"},
  };
  // Matches on the lowercased name without ".pc3", so "DWG To PDF.pc3" gives "DWG to PDF". An
  // unmatched name comes back unchanged.
  const std::string key = stripPc3(configuration);
  for (const auto& [known, device] : kDevices) {
    if (key == known) return std::string(device);
  }
  return std::string(configuration);
}

std::string stripPc3(std::string_view text) {
  std::string lower = core::asciiLower(text);
  // The size test keeps a bare ".pc3" as it is.
  if (lower.size() > 4 && lower.ends_with(".pc3")) lower.resize(lower.size() - 4);
  return lower;
}

std::string paperNameKey(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  // Underscores become blanks and letters are ASCII-lowercased; leading and trailing blanks are
  // then cut, so "  ISO_A4 " gives "iso a4".
  for (const char c : text) key += c == '_' ? ' ' : core::asciiLower(c);
  const std::size_t first = key.find_first_not_of(' ');
  // Text that is empty or all blanks gives an empty key.
  if (first == std::string::npos) return {};
  return key.substr(first, key.find_last_not_of(' ') - first + 1);
}

}  // namespace torv::io::dxf
