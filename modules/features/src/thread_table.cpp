// The thread table. Rows are derived from a few listed numbers per size;
// numbers in keys and names are written as "%g" writes them, without the
// process locale: under a comma-decimal locale "m1,6" would not be a key.

#include "torv/features/thread_table.hpp"

#include <cmath>
#include <initializer_list>
#include <string>
#include <variant>

#include "thread_fit.hpp"
#include "torv/core/number_text.hpp"

namespace torv::kest::features {
namespace {

// Millimetres in one inch.
constexpr double kInch = 25.4;

// Six significant digits, "%g" style: 1.6 gives "1.6" and 12 gives "12".
std::string gText(double value) { return core::generalText(value, 6); }

// In keys the decimal point becomes "_".
std::string keyText(double value) {
  // For example, 1.25 becomes "1_25".
  std::string text = gText(value);
  for (char& c : text)
    if (c == '.') c = '_';
  return text;
}

// The close, normal and loose clearance hole diameters for a metric major diameter. They are
// matched by exact equality of the major diameter.
struct MetricClearance {
  double major, close, normal, loose;
};

constexpr MetricClearance kMetricClearances[] = {
    {1.6, 1.7, 1.8, 2.0}, {2, 2.2, 2.4, 2.6},  {2.5, 2.7, 2.9, 3.1}, {3, 3.2, 3.4, 3.6}, {4, 4.3, 4.5, 4.8},
    {5, 5.3, 5.5, 5.8},   {6, 6.4, 6.6, 7},    {8, 8.4, 9, 10},      {10, 10.5, 11, 12}, {12, 13, 13.5, 14.5},
    {14, 15, 15.5, 16.5}, {16, 17, 17.5, 18.5}, {20, 21, 22, 24},    {24, 25, 26, 28},   {30, 31, 33, 35},
    {36, 37, 39, 42},     {42, 43, 45, 48},    {48, 50, 52, 56},
};

struct MetricSize {
  double major, pitch;
};

// Every major in kCoarse and kFine also appears in kMetricClearances, so every metric row gets a
// clearance.
constexpr MetricSize kCoarse[] = {{1.6, 0.35}, {2, 0.4}, {2.5, 0.45}, {3, 0.5},  {4, 0.7},  {5, 0.8},
                                  {6, 1},      {8, 1.25}, {10, 1.5},  {12, 1.75}, {14, 2},  {16, 2},
                                  {20, 2.5},   {24, 3},   {30, 3.5},  {36, 4},    {42, 4.5}, {48, 5}};
// One major can have several fine pitches (10 x 1 and 10 x 1.25). The pitch in the key keeps their
// keys apart.
constexpr MetricSize kFine[] = {{8, 1},    {10, 1},   {10, 1.25}, {12, 1.25}, {12, 1.5}, {14, 1.5},
                                {16, 1.5}, {20, 1.5}, {20, 2},    {24, 2},    {30, 2},   {36, 3}};

// The display name, the key fragment, the major diameter in inches, and the coarse (UNC) and fine
// (UNF) threads per inch.
struct InchSize {
  const char* display;
  const char* key;
  double inches;
  double uncPerInch, unfPerInch;
};

constexpr InchSize kInchSizes[] = {
    {"#4", "4", 0.112, 40, 48},       {"#6", "6", 0.138, 32, 40},      {"#8", "8", 0.164, 32, 36},
    {"#10", "10", 0.19, 24, 32},      {"1/4", "1_4", 0.25, 20, 28},    {"5/16", "5_16", 0.3125, 18, 24},
    {"3/8", "3_8", 0.375, 16, 24},    {"7/16", "7_16", 0.4375, 14, 20}, {"1/2", "1_2", 0.5, 13, 20},
    {"9/16", "9_16", 0.5625, 12, 18}, {"5/8", "5_8", 0.625, 11, 18},   {"3/4", "3_4", 0.75, 10, 16},
    {"7/8", "7_8", 0.875, 9, 14},     {"1", "1in", 1.0, 8, 12},
};

// Per size, the NPT major, threads per inch and tap drill, then the same three for the G
// (parallel) thread, in millimetres.
struct PipeSize {
  const char* display;
  const char* key;
  double nptMajor, nptPerInch, nptTapDrill;
  double gMajor, gPerInch, gTapDrill;
};

constexpr PipeSize kPipeSizes[] = {
    {"1/8", "1_8", 10.287, 27, 8.6106, 9.728, 28, 8.8},
    {"1/4", "1_4", 13.716, 18, 11.1125, 13.157, 19, 11.8},
    {"3/8", "3_8", 17.145, 18, 14.684375, 16.662, 19, 15.25},
    {"1/2", "1_2", 21.336, 14, 18.25625, 20.955, 14, 19},
    {"3/4", "3_4", 26.67, 14, 23.415625, 26.441, 14, 24.5},
    {"1", "1in", 33.401, 11.5, 29.36875, 33.249, 11, 30.75},
};

// The tap drill is major minus pitch, so M8 coarse gives 6.75. Coarse M8 has key "m8" and name
// "M8". Fine M10 x 1.25 has key "m10x1_25" and name "M10 x 1.25".
ThreadSize metricRow(const MetricSize& size, bool fine) {
  ThreadSize row;
  row.family = fine ? ThreadFamily::metricFine : ThreadFamily::metricCoarse;
  row.major = size.major;
  row.pitch = size.pitch;
  row.tapDrill = size.major - size.pitch;
  row.key = "m" + keyText(size.major);
  row.name = "M" + gText(size.major);
  if (fine) {
    row.key += "x" + keyText(size.pitch);
    row.name += " x " + gText(size.pitch);
  }
  for (const MetricClearance& c : kMetricClearances) {
    if (c.major == size.major) row.clearance = {c.close, c.normal, c.loose};
  }
  return row;
}

// For example, 1/4-20 UNC gives major 6.35, pitch 1.27, tap drill 5.08, key "unc_1_4_20" and name
// "1/4-20 UNC".
ThreadSize inchRow(const InchSize& size, bool fine) {
  const double perInch = fine ? size.unfPerInch : size.uncPerInch;
  ThreadSize row;
  row.family = fine ? ThreadFamily::unf : ThreadFamily::unc;
  row.major = size.inches * kInch;
  row.pitch = kInch / perInch;
  row.tapDrill = row.major - row.pitch;
  // 1/64, 1/32 and 1/16 inch over the major diameter.
  row.clearance = {row.major + 0.396875, row.major + 0.79375, row.major + 1.5875};
  row.key = std::string(fine ? "unf_" : "unc_") + size.key + "_" + keyText(perInch);
  row.name = std::string(size.display) + "-" + gText(perInch) + (fine ? " UNF" : " UNC");
  return row;
}

// NPT rows are marked tapered, which keeps them out of "auto" matching and out of the thread
// feature's choices. For example, G 1/2 has key "g_1_2" and pitch 25.4/14, about 1.814. NPT names
// give threads per inch, as in "1-11.5 NPT".
ThreadSize pipeRow(const PipeSize& size, bool npt) {
  ThreadSize row;
  row.family = npt ? ThreadFamily::npt : ThreadFamily::bspParallel;
  row.major = npt ? size.nptMajor : size.gMajor;
  const double perInch = npt ? size.nptPerInch : size.gPerInch;
  row.pitch = kInch / perInch;
  row.tapDrill = npt ? size.nptTapDrill : size.gTapDrill;
  row.clearance = {row.major + 0.5, row.major + 1, row.major + 2};
  row.tapered = npt;
  row.key = std::string(npt ? "npt_" : "g_") + size.key;
  row.name = npt ? std::string(size.display) + "-" + gText(perInch) + " NPT" : "G " + std::string(size.display);
  return row;
}

// Row order matters, because "auto" takes the first row that fits. Metric coarse comes before
// fine, then UNC, UNF, NPT and G. So an 8 mm shaft gets M8, not a fine M8.
std::vector<ThreadSize> buildTable() {
  std::vector<ThreadSize> rows;
  for (const MetricSize& s : kCoarse) rows.push_back(metricRow(s, false));
  for (const MetricSize& s : kFine) rows.push_back(metricRow(s, true));
  for (bool fine : {false, true})
    for (const InchSize& s : kInchSizes) rows.push_back(inchRow(s, fine));
  for (bool npt : {true, false})
    for (const PipeSize& s : kPipeSizes) rows.push_back(pipeRow(s, npt));
  return rows;
}

// The stored text of a choice input; empty for anything else.
std::string storedText(const model::Feature& feature, std::string_view key) {
  const model::FeatureInputValue* value = feature.inputValue(key);
  const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
  return text ? *text : std::string();
}

}  // namespace

// The table is built once, on the first call. Pointers into it stay valid for the rest of the
// program.
const std::vector<ThreadSize>& threadTable() {
  static const std::vector<ThreadSize> table = buildTable();
  return table;
}

// A linear scan that returns the first row with this exact key, or null.
const ThreadSize* findThread(std::string_view key) {
  for (const ThreadSize& row : threadTable())
    if (row.key == key) return &row;
  return nullptr;
}

// Any size other than "auto" is looked up by key with no fit check. For "auto", a hole 6.8 across
// reaches M8 coarse (tap drill 6.75, difference 0.05 against a slack of 0.0636) before any other
// row fits.
const ThreadSize* threadForFace(std::string_view size, double radius, bool inner) {
  if (size != "auto") return findThread(size);
  const double d = 2 * radius;
  for (const ThreadSize& row : threadTable()) {
    if (row.tapered) continue;
    const double across = inner ? row.tapDrill : row.major;
    if (detail::threadFits(across, d)) return &row;
  }
  return nullptr;
}

// Gives a result only for a "hole" feature whose tap is "tapped" or "clearance" and whose thread
// key is in the table. The depth stays 0 when thread_depth fails to evaluate.
std::optional<HoleThread> holeThread(const model::Design& design, model::FeatureId feature) {
  const model::Feature* f = design.feature(feature);
  if (!f || f->type != "hole") return std::nullopt;
  const std::string tap = storedText(*f, "tap");
  if (tap != "tapped" && tap != "clearance") return std::nullopt;
  const ThreadSize* row = findThread(storedText(*f, "thread"));
  if (!row) return std::nullopt;
  HoleThread out{*row, tap == "tapped", 0};
  auto depth = design.featureValue(feature, "thread_depth");
  if (!core::isError(depth)) out.threadDepth = core::valueOf(depth).value;
  return out;
}

}  // namespace torv::kest::features
