/*
 * Reads the dimension variables of a dimension style record and the handles it refers to.
 * readDimStyleValues walks one table of variables in file order, skipping those stored only from
 * R2007 or R2010 on, and puts each into a map from name to double, colours included.
 * readDimStyleHandles opens the object on its own, reads its common data and handle list, and
 * takes the text style, the leader and arrow blocks and, from R2007, three linetypes at fixed
 * places after the owner, reactor and extension dictionary handles.
 */
#include "torv/dwg/dim_style_decoder.hpp"

#include <utility>

#include "torv/dwg/color_values.hpp"

namespace kdraw::dwg {
namespace {

// The object type openObject must find at the offset.
constexpr std::uint32_t kDimStyleType = 69;
// The external-reference block follows the owner, reactors and extension
// dictionary; the style and block references come next.
constexpr std::uint64_t kDimRefsAfterLinks = 2;

// The field kinds of the variables.
enum class DimField { real, bit, number, colour };

// From which release a variable is stored.
enum class DimSince { r2000, r2007, r2010 };

struct DimVariable {
  DimField field;
  const char* name;
  // A variable without a release is stored from R2000 on.
  DimSince since = DimSince::r2000;
};

constexpr DimField kDimR = DimField::real;
constexpr DimField kDimB = DimField::bit;
constexpr DimField kDimS = DimField::number;
constexpr DimField kDimC = DimField::colour;
constexpr DimSince kDim2007 = DimSince::r2007;
constexpr DimSince kDim2010 = DimSince::r2010;

// In file order.
constexpr DimVariable kDimVariables[] = {
    {kDimR, "DIMSCALE"}, {kDimR, "DIMASZ"}, {kDimR, "DIMEXO"}, {kDimR, "DIMDLI"}, {kDimR, "DIMEXE"},
    {kDimR, "DIMRND"}, {kDimR, "DIMDLE"}, {kDimR, "DIMTP"}, {kDimR, "DIMTM"}, {kDimR, "DIMFXL", kDim2007},
    {kDimR, "DIMJOGANG", kDim2007}, {kDimS, "DIMTFILL", kDim2007}, {kDimC, "DIMTFILLCLR", kDim2007},
    {kDimB, "DIMTOL"}, {kDimB, "DIMLIM"}, {kDimB, "DIMTIH"}, {kDimB, "DIMTOH"}, {kDimB, "DIMSE1"}, {kDimB, "DIMSE2"},
    {kDimS, "DIMTAD"}, {kDimS, "DIMZIN"}, {kDimS, "DIMAZIN"}, {kDimS, "DIMARCSYM", kDim2007}, {kDimR, "DIMTXT"},
    {kDimR, "DIMCEN"}, {kDimR, "DIMTSZ"}, {kDimR, "DIMALTF"}, {kDimR, "DIMLFAC"}, {kDimR, "DIMTVP"},
    {kDimR, "DIMTFAC"}, {kDimR, "DIMGAP"}, {kDimR, "DIMALTRND"}, {kDimB, "DIMALT"}, {kDimS, "DIMALTD"},
    {kDimB, "DIMTOFL"}, {kDimB, "DIMSAH"}, {kDimB, "DIMTIX"}, {kDimB, "DIMSOXD"}, {kDimC, "DIMCLRD"},
    {kDimC, "DIMCLRE"}, {kDimC, "DIMCLRT"}, {kDimS, "DIMADEC"}, {kDimS, "DIMDEC"}, {kDimS, "DIMTDEC"},
    {kDimS, "DIMALTU"}, {kDimS, "DIMALTTD"}, {kDimS, "DIMAUNIT"}, {kDimS, "DIMFRAC"}, {kDimS, "DIMLUNIT"},
    {kDimS, "DIMDSEP"}, {kDimS, "DIMTMOVE"}, {kDimS, "DIMJUST"}, {kDimB, "DIMSD1"}, {kDimB, "DIMSD2"},
    {kDimS, "DIMTOLJ"}, {kDimS, "DIMTZIN"}, {kDimS, "DIMALTZ"}, {kDimS, "DIMALTTZ"}, {kDimB, "DIMUPT"},
    {kDimS, "DIMATFIT"}, {kDimB, "DIMFXLON", kDim2007}, {kDimB, "DIMTXTDIRECTION", kDim2010},
    {kDimR, "DIMALTMZF", kDim2010}, {kDimR, "DIMMZF", kDim2010}, {kDimS, "DIMLWD"}, {kDimS, "DIMLWE"},
};

// Each field kind is widened to double so that one map holds them all; a bit reads as 0 or 1 and a
// number as a signed 16-bit value.
double readDimVariable(BitReader& data, const TextSource& texts, DimField field, bool r2004Colours) {
  switch (field) {
    case DimField::real: return data.readBitDouble();
    case DimField::bit: return data.readBit();
    case DimField::number: return static_cast<std::int16_t>(data.readBitShort());
    // A colour is either a signed index or the packed R2004 value, whose RGB results carry bit 24.
    case DimField::colour: return readDimColor(data, r2004Colours, texts);
  }
  return 0;
}

}  // namespace

void readDimStyleValues(BitReader& data, const TextSource& texts, std::map<std::string, double>& values, bool r2007,
                        bool r2010, bool r2004Colours) {
  for (const DimVariable& v : kDimVariables) {
    // A variable newer than the release is absent from the stream, so it gets no map entry at all,
    // not a zero; an R2000 record yields no DIMFXL.
    if ((v.since == DimSince::r2007 && !r2007) || (v.since == DimSince::r2010 && !r2010)) continue;
    values[v.name] = readDimVariable(data, texts, v.field, r2004Colours);
  }
  // One more bit follows the table; it is read only to move the cursor past it.
  data.readBit();
}

DimStyleRefs readDimStyleHandles(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                 DwgVersion version) {
  DimStyleRefs refs;
  ObjectCursors c;
  // A record that does not open returns refs with ok false.
  if (!openObject({buffer, size, offset, version, nullptr}, {kDimStyleType, {}, false}, c)) return refs;
  CommonObjectData common = c.readCommon();
  refs.eed = std::move(common.eed);
  const std::vector<HandleRef> list = readHandleList(buffer, size, offset, c.frame, common.handle);
  // Negative reactor counts count as zero. Example: 2 reactors and an extension dictionary give p
  // = 2 + 1 + 2 = 5, so the text style is list[5], the leader block list[6] and the arrow blocks
  // list[7] to list[9].
  const std::uint64_t p = static_cast<std::uint64_t>(common.reactorCount > 0 ? common.reactorCount : 0) +
                          (common.xdictionaryMissing ? 0 : 1) + kDimRefsAfterLinks;
  // Fewer than five handles from p leaves every reference unset and ok false.
  if (list.size() < p + 5) return refs;
  refs.textStyle = list[p].value;
  refs.leaderBlock = list[p + 1].value;
  refs.arrowBlock = list[p + 2].value;
  refs.arrowBlock1 = list[p + 3].value;
  refs.arrowBlock2 = list[p + 4].value;
  refs.ok = true;
  // The linetypes are taken only from R2007 on and only when all three are there; without them ok
  // stays true.
  if (version >= DwgVersion::R2007 && list.size() >= p + 8) {
    refs.linetype = list[p + 5].value;
    refs.extLinetype1 = list[p + 6].value;
    refs.extLinetype2 = list[p + 7].value;
  }
  return refs;
}

}  // namespace kdraw::dwg
