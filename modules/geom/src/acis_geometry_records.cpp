/*
 * Walks the token layout of curve, surface, law and subtype sub-records field by field, in the
 * order the fields appear, so each reader call takes its field in turn and anything unexpected
 * stops conversion through fail. The leading identifier word of each record picks its layout.
 * Subtype blocks recurse through subtypeFields, which can call curve, surface and subtypeBlock
 * again, with depth_ bounding that nesting. Control-point counts are derived from knot
 * multiplicities and capped before the point values are read, and old short subtype names are
 * mapped to the layout they share.
 */
#include "acis_record_converter.hpp"

// Sub-records of curve and surface records: B-spline data, fit
// approximations, discontinuity lists, embedded curves and surfaces, laws
// and the named subtype blocks that hold them.
namespace torv::geom::acis::detail {
namespace {

// Deeper blocks than any modeller writes; the limit keeps damaged data from
// recursing without end.
constexpr int kMostSubtypeDepth = 64;
// Caps on control points derived from a B-spline's degree and knot multiplicities; a count from
// damaged data above these stops conversion before numbers() is asked for that many values.
constexpr std::int64_t kMostCurvePoints = 1000000;
constexpr std::int64_t kMostSurfacePoints = 10000000;

// Pairs an old subtype name with the name whose field layout it follows.
struct OldName {
  std::string_view old;
  std::string_view layout;
};

constexpr OldName kOldNames[] = {
    {"parcur", "par_int_cur"},       {"exactcur", "exact_int_cur"},  {"intcur", "int_int_cur"},
    {"offintcur", "off_int_cur"},    {"blndcur", "blend_int_cur"},   {"surfintcur", "off_surf_int_cur"},
    {"exactsur", "exact_spl_sur"},   {"exppc", "exp_par_cur"},       {"rotsur", "rot_spl_sur"},
    {"sumsur", "sum_spl_sur"},       {"cylsur", "cyl_spl_sur"},      {"offsur", "off_spl_sur"},
    {"rbblnsur", "rb_blend_spl_sur"}, {"skinsur", "skin_spl_sur"},   {"loftsur", "loft_spl_sur"}};

// Unknown names come back unchanged, so a current name such as "exact_int_cur" is its own layout
// and "exactcur" becomes it.
std::string_view layoutOf(std::string_view name) noexcept {
  for (const OldName& n : kOldNames)
    if (n.old == name) return n.layout;
  return name;
}

}  // namespace

// Each knot is stored as its value followed by its multiplicity, and the sum of the multiplicities
// is returned: three knots with multiplicities 3, 1, 3 give 7.
std::int64_t RecordConverter::knotList(std::int64_t count) {
  // 64 bits: up to a token's worth of 32-bit multiplicities per knot.
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    number();
    sum += integer();
  }
  return sum;
}

// Three lists in a row, each being its length followed by that many numbers.
void RecordConverter::discontinuities() {
  for (int list = 0; list < 3; ++list) numbers(integer());
}

// The peeked form chooses one of three layouts: 2 is four bounds and four enumerations; 1 is two
// counted number lists, a number and four enumerations; any other form is a B-spline surface
// followed by a number.
void RecordConverter::approximation() {
  const std::int32_t r = formPeek();
  if (r == 2) {
    bounds(4);
    for (int i = 0; i < 4; ++i) enumeration();
  } else if (r == 1) {
    numbers(integer());
    numbers(integer());
    number();
    for (int i = 0; i < 4; ++i) enumeration();
  } else {
    bsSurface();
    number();
  }
}

// `dimension` is the number of coordinates per control point, with one more for the weight of a
// "nurbs" spline; "nullbs" carries no data at all.
void RecordConverter::bsCurve(int dimension) {
  const std::string w = identifier();
  if (w == "nullbs") return;
  if (w != "nubs" && w != "nurbs") fail("bs curve " + w);
  const std::int32_t degree = integer();
  enumeration();
  const std::int64_t total = knotList(integer());
  // Control points follow from the multiplicity sum: degree 3 with multiplicities 3, 1, 3 gives 7
  // - 3 + 1 = 5 points, so a 2-D "nurbs" curve then reads 15 numbers. A negative count means the
  // degree and the knots disagree.
  const std::int64_t count = total - degree + 1;
  if (count < 0 || count > kMostCurvePoints) fail("control point count");
  numbers((w == "nurbs" ? dimension + 1 : dimension) * count);
}

// The same scheme as bsCurve in two directions: degrees du and dv, an extra word for a "nurbs"
// surface, four enumerations, then the u and v knot lists.
void RecordConverter::bsSurface() {
  const std::string w = identifier();
  if (w == "nullbs") return;
  if (w != "nubs" && w != "nurbs") fail("bs surface " + w);
  const std::int32_t du = integer();
  const std::int32_t dv = integer();
  if (w == "nurbs") identifier();
  for (int i = 0; i < 4; ++i) enumeration();
  const std::int32_t ku = integer();
  const std::int32_t kv = integer();
  const std::int64_t su = knotList(ku);
  const std::int64_t sv = knotList(kv);
  std::int64_t count = 0;
  // Sums of many multiplicities can make the product overflow even 64 bits.
  if (__builtin_mul_overflow(sv - dv + 1, su - du + 1, &count) || count < 0 || count > kMostSurfacePoints)
    fail("control point count");
  // Three coordinates per point, or four with a weight, so the cap keeps this at 40 million at
  // most. Degrees 3 and 3 with multiplicity sums 7 and 7 give 5 × 5 = 25 points and 100 numbers
  // for "nurbs".
  numbers(count * (w == "nurbs" ? 4 : 3));
}

// Null curves stop at their name. Every other kind reads two bounds after its own fields, and an
// unknown kind stops conversion.
void RecordConverter::curve() {
  const std::string w = identifier();
  if (w == "null_curve" || w == "null_pcurve") return;
  if (w == "straight") {
    point();
    vector();
  } else if (w == "ellipse") {
    point();
    vector();
    vector();
    number();
  } else if (w == "intcurve") {
    logical();
    subtypeBlock();
  } else {
    fail("curve " + w);
  }
  bounds(2);
}

// The analytic kinds end with a logical and four bounds. A spline reads its logical before the
// subtype block and returns early, so it takes no trailing logical.
void RecordConverter::surface() {
  const std::string w = identifier();
  if (w == "null_surface") return;
  if (w == "plane") {
    point();
    vector();
    vector();
  } else if (w == "cone") {
    point();
    vector();
    vector();
    number();
    bounds(2);
    numbers(3);
  } else if (w == "sphere") {
    point();
    number();
    vector();
    vector();
  } else if (w == "torus") {
    point();
    vector();
    number();
    number();
    vector();
  } else if (w == "spline") {
    logical();
    subtypeBlock();
    bounds(4);
    return;
  } else {
    fail("surface " + w);
  }
  logical();
  bounds(4);
}

// A law is a string or word token, written to output as its text. "null_law" ends it; otherwise a
// count of items follows, and each item must be "EDGE" followed by a curve and two numbers. Each
// item's text is written before it is checked.
void RecordConverter::law() {
  const Token& t = take();
  if (t.kind != TokenKind::String && t.kind != TokenKind::Word) fail("expected a law");
  writeString(t.text);
  if (t.text == "null_law") return;
  const std::int32_t items = integer();
  for (std::int32_t i = 0; i < items; ++i) {
    const Token& item = take();
    writeString(item.text);
    if (item.text != "EDGE") fail("law data " + item.text);
    curve();
    number();
    number();
  }
}

// A block is "{", a name, the fields of its layout and "}", with one byte written to output on
// each side. Depth is counted before the fields are read, so a block nested more than 64 deep
// stops conversion. Such nesting comes through curve or surface fields that open blocks of their
// own.
void RecordConverter::subtypeBlock() {
  if (take().kind != TokenKind::SubtypeBegin) fail("expected {");
  output.push_back(15);
  if (++depth_ > kMostSubtypeDepth) fail("subtype nested too deep");
  const std::string name = identifier();
  subtypeFields(name, layoutOf(name));
  if (take().kind != TokenKind::SubtypeEnd) fail("expected }");
  output.push_back(16);
  --depth_;
}

// The common ending of several spline-surface layouts: an approximation, two sets of discontinuity
// lists and a logical.
void RecordConverter::splineTail() {
  approximation();
  discontinuities();
  discontinuities();
  logical();
}

// `name` appears only in the error text; `layout` picks the fields.
void RecordConverter::subtypeFields(std::string_view name, std::string_view layout) {
  if (layout == "ref") {
    integer();
  } else if (layout == "helix_int_cur") {
    integer();
    bounds(2);
    point();
    vector();
    vector();
    vector();
    number();
    vector();
    surface();
    surface();
    bsCurve(2);
    bsCurve(2);
  } else if (layout.size() >= 9 && layout.ends_with("_int_cur")) {
    intCurData(layout);
  } else if (layout == "exp_par_cur") {
    bsCurve(2);
    number();
    surface();
  } else if (layout == "rot_spl_sur") {
    integer();
    curve();
    point();
    vector();
    splineTail();
  } else if (layout == "sum_spl_sur") {
    integer();
    curve();
    curve();
    point();
    splineTail();
  } else if (layout == "cyl_spl_sur") {
    integer();
    curve();
    vector();
    point();
    splineTail();
  } else if (layout == "off_spl_sur") {
    integer();
    surface();
    number();
    logical();
    logical();
    logical();
    splineTail();
  } else if (layout == "rb_blend_spl_sur") {
    integer();
    blendSide();
    blendSide();
    curve();
    number();
    number();
    enumeration();
    bounds(4);
    integer();
    number();
    number();
    integer();
    approximation();
    discontinuities();
    discontinuities();
    logical();
    integer();
    integer();
    integer();
  } else if (layout == "VBL_SURF") {
    vblSurface();
  } else if (layout == "exact_spl_sur") {
    // The leading integer is optional here. So is the closing enumeration, which is read only when
    // more tokens remain before the block's "}".
    if (nextIs(TokenKind::Number)) integer();
    approximation();
    discontinuities();
    discontinuities();
    bounds(4);
    if (more() && !nextIs(TokenKind::SubtypeEnd)) enumeration();
  } else if (layout == "sweep_sur") {
    integer();
    logical();
    integer();
    curve();
    bounds(2);
    logical();
    point();
    vector();
    point();
    vector();
    vector();
    vector();
    integer();
    logical();
    curve();
    bounds(2);
    number();
    logical();
    law();
    splineTail();
  } else if (layout == "skin_spl_sur" || layout == "loft_spl_sur") {
    skinOrLoft(layout == "skin_spl_sur");
  } else {
    fail("subtype " + std::string(name));
  }
}

// Both sides of an rb_blend_spl_sur layout share these fields: a string, a surface and a curve,
// then three 2-D B-spline curves with a point and an integer between them.
void RecordConverter::blendSide() {
  string();
  surface();
  curve();
  bsCurve(2);
  point();
  bsCurve(2);
  integer();
  bsCurve(2);
}

// A leading integer and a count of boundaries come first. Each boundary has a kind word and shared
// fields, then fields of its own for "pcurve" or "circle"; any other kind stops conversion. An
// integer and a number close the block.
void RecordConverter::vblSurface() {
  integer();
  const std::int32_t boundaries = integer();
  for (std::int32_t i = 0; i < boundaries; ++i) {
    const std::string kind = identifier();
    logical();
    vector();
    logical();
    logical();
    number();
    if (kind == "pcurve") {
      surface();
      bsCurve(2);
      logical();
      number();
    } else if (kind == "circle") {
      curve();
      enumeration();
      vector();
      vector();
      number();
      number();
      logical();
    } else {
      fail("VBL boundary " + kind);
    }
  }
  integer();
  number();
}

// Skin and loft layouts share one walk. A skin adds three logicals at the start, and per section
// four numbers before and a vector, number, law and curve after. A loft instead follows its
// sections with an integer, four bounds and four logicals.
void RecordConverter::skinOrLoft(bool skin) {
  integer();
  if (skin) {
    logical();
    logical();
    logical();
  }
  const std::int32_t sections = integer();
  for (std::int32_t i = 0; i < sections; ++i) {
    if (skin) numbers(4);
    number();
    integer();
    integer();
    curve();
    surface();
    bsCurve(2);
    logical();
    // The value that follows must be a number. Anything else, including the end of the tokens,
    // stops conversion, and an unexpected token is taken first.
    if (!more()) fail("expected a number");
    if (!nextIs(TokenKind::Number)) {
      take();
      fail("expected a number");
    }
    const std::int32_t x = integer();
    integer();
    integer();
    // The integer read here decides whether four or six numbers follow.
    numbers(x < 213 ? 4 : 6);
    logical();
    curve();
    integer();
    integer();
    if (skin) {
      vector();
      number();
      law();
      curve();
    }
  }
  if (!skin) {
    integer();
    bounds(4);
    for (int i = 0; i < 4; ++i) logical();
  }
  integer();
  splineTail();
}

// Reads the fields all "_int_cur" layouts share, then a tail per layout. "int_int_cur" has no
// tail, and any other name stops conversion.
void RecordConverter::intCurData(std::string_view layout) {
  if (nextIs(TokenKind::Number)) integer();
  // Form 1 stores a counted number list, a number and an enumeration in place of the 3-D B-spline
  // curve and its number.
  if (formPeek() == 1) {
    numbers(integer());
    number();
    enumeration();
  } else {
    bsCurve(3);
    number();
  }
  surface();
  surface();
  bsCurve(2);
  bsCurve(2);
  bounds(2);
  discontinuities();
  // Models of version 21200 or later carry one more integer here.
  if (version >= 21200) integer();
  if (layout == "exact_int_cur") {
    bounds(2);
    // The two enumerations are optional and are read only when the block does not end first.
    if (more() && !nextIs(TokenKind::SubtypeEnd)) {
      enumeration();
      enumeration();
    }
  } else if (layout == "blend_int_cur" || layout == "par_int_cur") {
    logical();
  } else if (layout == "off_int_cur") {
    number();
    number();
  } else if (layout == "off_surf_int_cur") {
    bounds(4);
    curve();
    bounds(2);
    numbers(3);
  } else if (layout != "int_int_cur") {
    fail("int_cur " + std::string(layout));
  }
}

}  // namespace torv::geom::acis::detail
