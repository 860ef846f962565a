/*
 * Reads the HEADER section of a DXF stream, sending each $-named variable either straight onto the
 * Drawing or into the shared DxfReadState to be resolved later. HeaderReader::read takes
 * group-code pairs until ENDSEC. A code-9 pair names the variable, and the pairs after it go by
 * group code to the real, integer, text and point handlers. Most handlers clear the name once a
 * value is used, so further pairs for that name are ignored, while text values and $UCS points
 * keep the name. Dimension variables are only collected in the read state, not applied.
 */
#include <algorithm>
#include <array>
#include <numbers>
#include <string>
#include <string_view>

#include "dxf_sections.hpp"
#include "torv/engine/dim_style_references.hpp"
#include "torv/engine/dim_variables.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

// A fixed list accepted as dimension variables before the dimVariableField lookup is tried.
constexpr std::array<std::string_view, 18> kDimensionHeaderNames = {
    "$DIMASZ", "$DIMDEC", "$DIMDLE",   "$DIMDLI", "$DIMEXE", "$DIMEXO", "$DIMGAP", "$DIMJUST", "$DIMLFAC",
    "$DIMRND", "$DIMSCALE", "$DIMSE1", "$DIMSE2", "$DIMTAD", "$DIMTIH", "$DIMTOFL", "$DIMTOH", "$DIMTXT"};

// Code-40 variables copied onto the drawing unchanged, under their name without the '$'.
constexpr std::array<std::string_view, 16> kRealHeaderNames = {
    "$CELTSCALE", "$ELEVATION", "$THICKNESS", "$LTSCALE", "$TEXTSIZE", "$PDSIZE", "$PLINEWID",  "$FILLETRAD",
    "$LENSLENGTH", "$CHAMFERA", "$CHAMFERB",  "$TRACEWID", "$FACETRES", "$SKETCHINC", "$HPSCALE", "$HPANG"};

// Integer variables (codes 70, 280 and 290) copied onto the drawing as read.
constexpr std::array<std::string_view, 41> kIntHeaderNames = {
    "$TILEMODE",  "$INSUNITS",   "$LUNITS",    "$AUNITS",    "$AUPREC",    "$ANGDIR",   "$MEASUREMENT",
    "$PSTYLEMODE", "$LIMCHECK",  "$PDMODE",    "$FILLMODE",  "$MIRRTEXT",  "$SPLFRAME", "$SPLINESEGS",
    "$LWDISPLAY", "$PSLTSCALE",  "$MSLTSCALE", "$ATTMODE",   "$ISOLINES",  "$PLINEGEN", "$PELLIPSE",
    "$QTEXTMODE", "$VISRETAIN",  "$SURFTAB1",  "$SURFTAB2",  "$SORTENTS",  "$LOFTPARAM", "$LOFTNORMALS",
    "$SURFTYPE",  "$SURFU",      "$SURFV",     "$SHADEDGE",  "$SHADEDIF",  "$INDEXCTL", "$DISPSILH",
    "$MAXACTVP",  "$TREEDEPTH",  "$PROXYGRAPHICS", "$SPLINETYPE", "$TEXTQLTY", "$SKPOLY"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// True when the name without its leading '$' matches a dimension-style reference field, so "$X" is
// checked as "X"; names shorter than two characters are rejected before substr.
bool isDimTextReference(std::string_view name) {
  if (name.size() < 2) return false;
  const std::string_view bare = name.substr(1);
  const auto fields = engine::dimStyleReferenceFields();
  return std::any_of(fields.begin(), fields.end(), [&](const auto& field) { return field.name == bare; });
}

// The HEADER reader's working values while one section is read.
class HeaderReader {
 public:
  // state_ is bound to the DxfReadState that readState() returns, so everything collected here is
  // shared with the rest of the read.
  explicit HeaderReader(engine::Drawing& drawing) : drawing_(drawing), state_(readState()) {}

  void read(std::istream& in, GroupCodePair& pair) {
    // The caller's pair is updated in place, so after an ENDSEC return it still holds that ENDSEC
    // pair.
    while (readGroupCodePair(in, pair)) {
      // Code-0 pairs other than ENDSEC are skipped without clearing the current name.
      if (pair.code == 0) {
        if (pair.value == "ENDSEC") return;
        continue;
      }
      if (pair.code == 9) {
        name_ = pair.value;
        // Point coordinates are reset for each variable, so a point whose code-10 pair is missing
        // gets an x of 0.
        x_ = 0;
        y_ = 0;
        if (name_ == "$ACADMAINTVER") state_.maintenanceVersionSeen = true;
        continue;
      }
      // Value pairs that come before any code-9 name, or after the name was used up, are dropped.
      if (!name_.empty()) handle(pair);
    }
  }

 private:
  // Strips the leading '$'; it is only reached while name_ is non-empty.
  [[nodiscard]] std::string bare() const { return name_.substr(1); }

  void handle(const GroupCodePair& pair) {
    switch (pair.code) {
      // A 370 pair under any other name is ignored and leaves that name in force.
      case 370:
        if (name_ == "$CELWEIGHT") {
          drawing_.setIntVariable("CELWEIGHT", toInt(pair.value));
          name_.clear();
        }
        return;
      case 40: return handleReal(pair.value);
      case 50:
        // The angle is stored as read, without the radian-to-degree conversion used for
        // $LOFTANG1/2.
        if (name_ == "$ANGBASE" || name_ == "$SNAPANG") drawing_.setRealVariable(bare(), toReal(pair.value));
        name_.clear();
        return;
      case 62:
        if (name_ == "$CECOLOR") drawing_.setIntVariable("CECOLOR", toInt(pair.value));
        name_.clear();
        return;
      case 70:
      case 280:
      case 290: return handleInt(pair.value);
      case 10: x_ = toReal(pair.value); return;
      case 20: return handlePlanePoint(toReal(pair.value));
      case 30: return handleSpacePoint(toReal(pair.value));
      default: return handleText(pair.code, pair.value);
    }
  }

  void handleReal(const std::string& text) {
    const double value = toReal(text);
    // Dimension variables are only queued as name/value pairs in the read state; they are not set
    // on the drawing here.
    if (isDimensionHeaderVariable(name_)) {
      state_.headerDimValues.emplace_back(bare(), value);
    } else if (listed(kRealHeaderNames, name_) || name_ == "$LOFTMAG1" || name_ == "$LOFTMAG2") {
      drawing_.setRealVariable(bare(), value);
    } else if (name_ == "$PSOLWIDTH" || name_ == "$PSOLHEIGHT") {
      // Values of zero or below are ignored, which leaves the drawing's value unchanged.
      if (value > 0) drawing_.setRealVariable(bare(), value);
    } else if (name_ == "$LOFTANG1" || name_ == "$LOFTANG2") {
      // The file gives radians; the drawing keeps degrees.
      drawing_.setRealVariable(bare(), value * 180.0 / std::numbers::pi);
    }
    name_.clear();
  }

  void handleInt(const std::string& text) {
    const std::int32_t value = toInt(text);
    if (isDimensionHeaderVariable(name_)) {
      state_.headerDimValues.emplace_back(bare(), static_cast<double>(value));
      // Recording the name as well marks this queued value as one that came from an integer code.
      state_.headerDimIntNames.push_back(bare());
    } else if (listed(kIntHeaderNames, name_)) {
      drawing_.setIntVariable(bare(), value);
    } else if (name_ == "$LUPREC") {
      // Only the low eight bits are kept, so 260 becomes 4.
      drawing_.setLinearPrecision(static_cast<std::uint8_t>(value & 0xFF));
    } else if (name_ == "$UCSORTHOVIEW") {
      state_.ucsOrthoView = value;
    }
    name_.clear();
  }

  // Text values keep the name in force: a later pair of the same code
  // overwrites the earlier value.
  void handleText(std::int32_t code, const std::string& text) {
    switch (code) {
      case 1:
        if (name_ == "$CTAB") {
          drawing_.setStringVariable("CTAB", text);
        } else if (isDimTextReference(name_)) {
          state_.headerDimTexts.emplace_back(bare(), text);
        }
        return;
      case 2:
        if (name_ == "$DIMSTYLE") {
          state_.currentDimStyleName = text;
        } else if (name_ == "$UCSNAME") {
          state_.ucsName = text;
        } else if (name_ == "$UCSBASE") {
          drawing_.setStringVariable("UCSBASE", text);
        }
        return;
      case 6:
        if (name_ == "$DIMLTYPE" || name_ == "$DIMLTEX1" || name_ == "$DIMLTEX2") {
          state_.headerDimTexts.emplace_back(bare(), text);
        } else if (name_ == "$CELTYPE") {
          state_.currentLinetypeName = text;
          drawing_.linetypes.setCurrent(text);
          drawing_.setStringVariable("CELTYPE", text);
        }
        return;
      case 7:
        if (name_ == "$TEXTSTYLE") {
          state_.currentTextStyleName = text;
        } else if (name_ == "$DIMTXSTY") {
          state_.headerDimTexts.emplace_back("DIMTXSTY", text);
        }
        return;
      case 8:
        if (name_ == "$CLAYER") state_.currentLayerName = text;
        return;
      case 347:
        if (name_ == "$CMATERIAL") state_.currentMaterialHandle = text;
        return;
      default: return;
    }
  }

  void handlePlanePoint(double y) {
    y_ = y;
    if (name_ == "$LIMMIN") {
      // Uses x_ from the code-10 pair that came before, or 0 if there was none.
      drawing_.setLimitsLower({x_, y_});
    } else if (name_ == "$LIMMAX") {
      drawing_.setLimitsUpper({x_, y_});
    } else if (name_ == "$INSBASE") {
      drawing_.setBasePoint({x_, y_});
    } else if (name_.starts_with("$UCS")) {
      return;  // its code-30 pair completes it
    }
    name_.clear();
  }

  void handleSpacePoint(double z) {
    const math::Vector3 point{x_, y_, z};
    if (name_ == "$UCSORG") {
      state_.ucsOrigin = point;
    } else if (name_ == "$UCSXDIR") {
      state_.ucsXAxis = point;
    } else if (name_ == "$UCSYDIR") {
      state_.ucsYAxis = point;
    } else if (name_.size() > 7 && name_.starts_with("$UCSORG")) {
      if (const int view = orthoViewCode(name_.substr(7)); view != 0) drawing_.setUcsOrthoOrigin(view, point);
    }
    name_.clear();
  }

  engine::Drawing& drawing_;
  DxfReadState& state_;
  std::string name_;
  double x_ = 0;
  double y_ = 0;
};

}  // namespace

// The fixed list is matched against the whole name, with its '$'; the field lookup gets the name
// without its first character.
bool isDimensionHeaderVariable(std::string_view name) noexcept {
  if (listed(kDimensionHeaderNames, name)) return true;
  return name.size() >= 2 && engine::dimVariableField(name.substr(1)) != nullptr;
}

void readHeaderSection(std::istream& in, GroupCodePair& pair, engine::Drawing& drawing) {
  // The reader is a temporary, and all lasting results end up on the drawing and in the shared
  // read state.
  HeaderReader(drawing).read(in, pair);
}

}  // namespace torv::io::dxf
