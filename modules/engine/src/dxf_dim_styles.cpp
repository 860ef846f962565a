/*
 * Reads each DIMSTYLE record's group-code pairs into a flat set of fields, then writes them onto
 * the drawing's dimension style of that name, creating the style when absent. DimStyleRecordReader
 * carries one record at a time. start resets the fields to defaults chosen from the read state,
 * take sorts each pair into a field by its code, and apply copies the fields onto the style, some
 * through the style's setValue and some directly. Handles to other tables are queued in the read
 * state rather than resolved here. Text-style handles become names when the state already knows
 * them.
 */
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "dxf_tables.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/named_table.hpp"

// The DIMSTYLE table.
namespace torv::io::dxf {
namespace {

// The values of one DIMSTYLE record. Two start values tell the program's
// own files from others: those wrote DIMTIH and DIMTDEC only when they
// differed from the program's own defaults.
struct DimStyleRecordFields {
  std::string name;
  double dimscale = 1.0;
  double dimasz = 0.18;
  double dimexo = 0.0625;
  double dimdli = 0.38;
  double dimexe = 0.18;
  double dimrnd = 0;
  double dimdle = 0;
  double dimtp = 0;
  double dimtm = 0;
  double dimjogang = std::numbers::pi / 4;
  std::int32_t dimtol = 0;
  std::int32_t dimlim = 0;
  std::int32_t dimtih = 1;
  std::int32_t dimtoh = 1;
  std::int32_t dimse1 = 0;
  std::int32_t dimse2 = 0;
  std::int32_t dimtad = 0;
  // -1 marks DIMZIN as absent, so apply leaves the zero-suppression flags alone unless a record
  // gives a non-negative value.
  std::int32_t dimzin = -1;
  std::int32_t dimazin = 0;
  std::int32_t dimarcsym = 0;
  double dimtxt = 0.18;
  double dimcen = 0.09;
  double dimtsz = 0;
  double dimaltf = 25.4;
  double dimlfac = 1.0;
  double dimtfac = 1.0;
  double dimgap = 0.09;
  std::int32_t dimalt = 0;
  std::int32_t dimaltd = 2;
  std::int32_t dimtofl = 0;
  std::int32_t dimsah = 0;
  std::int32_t dimtix = 0;
  std::int32_t dimclrd = 0;
  std::int32_t dimclre = 0;
  std::int32_t dimclrt = 0;
  std::int32_t dimadec = 0;
  std::int32_t dimdec = 4;
  std::int32_t dimtdec = 4;
  std::int32_t dimaltu = 2;
  std::int32_t dimalttd = 2;
  std::int32_t dimaunit = 0;
  std::int32_t dimfrac = 0;
  std::int32_t dimlunit = 2;
  std::int32_t dimtmove = 0;
  std::int32_t dimjust = 0;
  std::int32_t dimsd1 = 0;
  std::int32_t dimsd2 = 0;
  std::int32_t dimupt = 0;
  std::int32_t dimatfit = 3;
  std::string dimtxsty;
  std::vector<std::pair<std::int32_t, std::string>> references;  // group code, handle
  // Holds the most recent 1001 name, which chooses the code for the 1005 handles that follow it.
  std::string application;
};

// Runs once per record, so each record starts from these defaults and never inherits the previous
// record's values.
DimStyleRecordFields startFields(const DxfReadState& state) {
  DimStyleRecordFields fields;
  if (state.dimAppIdSeen && !state.maintenanceVersionSeen) {
    fields.dimtih = 0;
    fields.dimtdec = 2;
  }
  return fields;
}

// The linetype references another program keeps in application data.
std::int32_t linetypeReferenceCode(const std::string& application) {
  if (engine::equalsCaseFree(application, "ACAD_DSTYLE_DIM_LINETYPE")) return 345;
  if (engine::equalsCaseFree(application, "ACAD_DSTYLE_DIM_EXT1_LINETYPE")) return 346;
  if (engine::equalsCaseFree(application, "ACAD_DSTYLE_DIM_EXT2_LINETYPE")) return 347;
  // 0 means the application's handles are not linetype references and are dropped.
  return 0;
}

// Codes not listed leave the fields as they are. DIMJOGANG arrives in degrees and is kept in
// radians, so 45 becomes pi/4, matching its default.
void takeDimStyleReal(DimStyleRecordFields& f, std::int32_t code, double value) {
  switch (code) {
    case 40: f.dimscale = value; break;
    case 41: f.dimasz = value; break;
    case 42: f.dimexo = value; break;
    case 43: f.dimdli = value; break;
    case 44: f.dimexe = value; break;
    case 45: f.dimrnd = value; break;
    case 46: f.dimdle = value; break;
    case 47: f.dimtp = value; break;
    case 48: f.dimtm = value; break;
    case 50: f.dimjogang = value * std::numbers::pi / 180.0; break;
    case 140: f.dimtxt = value; break;
    case 141: f.dimcen = value; break;
    case 142: f.dimtsz = value; break;
    case 143: f.dimaltf = value; break;
    case 144: f.dimlfac = value; break;
    case 146: f.dimtfac = value; break;
    case 147: f.dimgap = value; break;
    default: break;
  }
}

// False when the code is not one of the integer codes.
bool takeDimStyleInt(DimStyleRecordFields& f, std::int32_t code, std::int32_t value) {
  // Pointing at the field lets one assignment serve every code. The false result lets take try the
  // same text as a real.
  std::int32_t* field = nullptr;
  switch (code) {
    case 71: field = &f.dimtol; break;
    case 72: field = &f.dimlim; break;
    case 73: field = &f.dimtih; break;
    case 74: field = &f.dimtoh; break;
    case 75: field = &f.dimse1; break;
    case 76: field = &f.dimse2; break;
    case 77: field = &f.dimtad; break;
    case 78: field = &f.dimzin; break;
    case 79: field = &f.dimazin; break;
    case 90: field = &f.dimarcsym; break;
    case 170: field = &f.dimalt; break;
    case 171: field = &f.dimaltd; break;
    case 172: field = &f.dimtofl; break;
    case 173: field = &f.dimsah; break;
    case 174: field = &f.dimtix; break;
    case 176: field = &f.dimclrd; break;
    case 177: field = &f.dimclre; break;
    case 178: field = &f.dimclrt; break;
    case 179: field = &f.dimadec; break;
    case 271: field = &f.dimdec; break;
    case 272: field = &f.dimtdec; break;
    case 273: field = &f.dimaltu; break;
    case 274: field = &f.dimalttd; break;
    case 275: field = &f.dimaunit; break;
    case 276: field = &f.dimfrac; break;
    case 277: field = &f.dimlunit; break;
    case 279: field = &f.dimtmove; break;
    case 280: field = &f.dimjust; break;
    case 281: field = &f.dimsd1; break;
    case 282: field = &f.dimsd2; break;
    case 288: field = &f.dimupt; break;
    case 289: field = &f.dimatfit; break;
    default: return false;
  }
  *field = value;
  return true;
}

// The values go to the style by variable name, with integers widened to double, so the style's
// setValue applies its own rules to each.
void setThroughRules(engine::DimStyle& style, const DimStyleRecordFields& f) {
  const std::pair<const char*, double> values[] = {
      {"DIMCEN", f.dimcen},     {"DIMTSZ", f.dimtsz},     {"DIMTOH", f.dimtoh},       {"DIMTOFL", f.dimtofl},
      {"DIMADEC", f.dimadec},   {"DIMAUNIT", f.dimaunit}, {"DIMFRAC", f.dimfrac},     {"DIMLUNIT", f.dimlunit},
      {"DIMTMOVE", f.dimtmove}, {"DIMATFIT", f.dimatfit}, {"DIMARCSYM", f.dimarcsym}, {"DIMJOGANG", f.dimjogang},
      {"DIMAZIN", f.dimazin},   {"DIMUPT", f.dimupt},     {"DIMTIX", f.dimtix},       {"DIMSD1", f.dimsd1},
      {"DIMSD2", f.dimsd2},
  };
  for (const auto& [variable, value] : values) style.setValue(variable, value);
}

// Values stored as written, past the set rules: a file may hold what the
// program would not set itself, and code that formats with them limits them.
void setDirectly(engine::DimStyle& style, const DimStyleRecordFields& f) {
  style.textHeight = f.dimtxt;
  style.textGap = f.dimgap;
  style.decimalPlaces = f.dimdec;
  style.baselineSpacing = f.dimdli;
  style.rounding = f.dimrnd;
  style.linearScale = f.dimlfac;
  style.suppressExtLine1 = f.dimse1 != 0;
  style.suppressExtLine2 = f.dimse2 != 0;
  style.dimLineColor = f.dimclrd;
  style.extLineColor = f.dimclre;
  style.textColor = f.dimclrt;
  // A negative DIMTAD keeps the style's current vertical placement.
  if (f.dimtad >= 0) style.textVertical = f.dimtad;
  style.textInsideHorizontal = f.dimtih != 0;
  style.textJustify = f.dimjust;
  style.tolerancePlus = f.dimtp;
  style.toleranceMinus = f.dimtm;
}

class DimStyleRecordReader {
 public:
  explicit DimStyleRecordReader(engine::Drawing& drawing) : drawing_(drawing) {}

  // Must run before each record's pairs, since it replaces every field, including the name and the
  // queued references.
  void start() { fields_ = startFields(readState()); }

  void take(const GroupCodePair& pair) {
    const std::int32_t code = pair.code;
    // Text, handle and application codes are matched first. Any other code is parsed as an
    // integer, and only when it is not an integer code is the text parsed again as a real.
    if (code == 2) {
      fields_.name = pair.value;
    } else if (code == 340) {
      const auto& styles = readState().textStyleNamesByHandle;
      const auto style = styles.find(pair.value);
      // A handle not yet known as a text style is kept as written in place of a name.
      fields_.dimtxsty = style != styles.end() ? style->second : pair.value;
    } else if (code >= 341 && code <= 347) {
      // Codes 341 to 347 are handles to other tables, kept with their code.
      fields_.references.emplace_back(code, pair.value);
    } else if (code == 1001) {
      fields_.application = pair.value;
    } else if (code == 1005) {
      // A 1005 handle counts only after a 1001 name that linetypeReferenceCode knows. It is then
      // filed under 345, 346 or 347, like a direct reference.
      if (const std::int32_t reference = linetypeReferenceCode(fields_.application); reference != 0) {
        fields_.references.emplace_back(reference, pair.value);
      }
    } else if (!takeDimStyleInt(fields_, code, toInt(pair.value))) {
      takeDimStyleReal(fields_, code, toReal(pair.value));
    }
  }

  void apply() {
    const DimStyleRecordFields& f = fields_;
    // A record without a name changes nothing.
    if (f.name.empty()) return;
    DxfReadState& state = readState();
    // The name is recorded lower-cased, so names differing only in ASCII case count as one.
    state.dimStyleNamesRead.insert(lowerCased(f.name));
    engine::DimStyle* style = drawing_.dimStyles.findByName(f.name);
    if (style == nullptr) style = drawing_.dimStyles.add(f.name);
    // When add gives no style, the record is dropped.
    if (style == nullptr) return;
    style->scaleFactor = f.dimscale;
    style->arrowSize = f.dimasz;
    style->extGap = f.dimexo;
    style->extExtension = f.dimexe;
    style->dimLineGap = f.dimdle;
    setThroughRules(*style, f);
    setDirectly(*style, f);
    // showLimits is reset before the tolerance is set, so limits show only when this record's
    // DIMLIM is non-zero.
    style->showLimits = false;
    style->setTolerance(f.dimtol != 0);
    if (f.dimlim != 0) style->setLimits(true);
    style->toleranceDecimals = f.dimtdec;
    style->altUnits = f.dimalt != 0;
    // A DIMTFAC (and, below, a DIMALTF) of zero or less keeps the style's existing factor.
    if (f.dimtfac > 0) style->toleranceTextScale = f.dimtfac;
    style->separateArrowBlocks = f.dimsah != 0;
    // Each reference is queued in the read state with its handle, group code and style name,
    // rather than applied here.
    for (const auto& [code, handle] : f.references) state.pendingDimStyleReferences.push_back({handle, code, f.name});
    if (f.dimaltf > 0) style->altFactor = f.dimaltf;
    style->altDecimals = f.dimaltd;
    style->altFormat = f.dimaltu;
    style->altToleranceDecimals = f.dimalttd;
    if (!f.dimtxsty.empty()) style->setTextStyle(f.dimtxsty);
    if (f.dimzin >= 0) {
      // Bit 4 of DIMZIN suppresses leading zeros and bit 8 suppresses trailing ones, so DIMZIN 12
      // sets both.
      style->suppressLeadingZeros = (f.dimzin & 4) != 0;
      style->suppressTrailingZeros = (f.dimzin & 8) != 0;
    }
  }

 private:
  // Only ASCII letters change; other bytes are kept.
  static std::string lowerCased(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  }

  engine::Drawing& drawing_;
  DimStyleRecordFields fields_;
};

}  // namespace

// One reader serves every record of the table, and readRecordTable's result is returned as is.
bool readDimStyleTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair) {
  DimStyleRecordReader reader(drawing);
  return readRecordTable(in, pair, "DIMSTYLE", reader);
}

}  // namespace torv::io::dxf
