/*
 * Rebuilds an ACIS model as a kernel shape. run groups lumps, shells and faces under the records
 * that own them, then builds each face with makeFace, which reads its surface and walks its loop
 * and coedge rings. edge and vertex cache kernel shapes by record index, so a record reached from
 * two faces yields one shared shape. Each body's lumps become solids when all their shells close,
 * or loose shells otherwise, and the body's transform moves them. Colors and no-merge attributes
 * are kept as probe points and tagged onto the result after finish has healed it.
 */
#include <BRepLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2d_Line.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Bnd_Box.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <algorithm>
#include <ShapeAnalysis_Curve.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_Solid.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <cmath>
#include <map>
#include <set>

#include "acis_reader_colors.hpp"
#include "acis_reader_pcurves.hpp"
#include "acis_reader_splines.hpp"
#include "occt_bridge.hpp"
#include "torv/core/number_text.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/geom/acis.hpp"
#include "torv/geom/acis_spline.hpp"

// ACIS topology and geometry rebuilt on the kernel: each vertex and edge
// record becomes one kernel vertex or edge, shared wherever the model shares
// it; parameter curves are computed, never taken from the model.
namespace torv::geom::acis {

namespace {

// The tolerance every vertex is made with; edge() raises it when an edge's tolerance is larger.
constexpr double vertexTolerance = 1e-6;
// Caps so that a damaged ring cannot be walked for ever. Past the coedge cap a loop simply ends;
// past the loop cap the face is refused.
constexpr std::size_t maxCoedgesPerLoop = 100000;
constexpr std::size_t maxLoopsPerFace = 10000;

// A kernel surface with `sameSense` false when its normal runs against the ACIS surface's.
// `tolerance` is how far the stored geometry may miss the true one.
struct Surface {
  Handle(Geom_Surface) surface;
  bool sameSense = true;
  double tolerance = 1e-6;
};

// A kernel curve with the distance by which it may miss the true curve.
struct Curve {
  Handle(Geom_Curve) curve;
  double tolerance = 1e-6;
};

core::Error damaged(const std::string& message) { return core::Error(core::code::damaged, message); }

bool finite(const math::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

gp_XYZ xyz(const math::Vector3& v) { return {v.x, v.y, v.z}; }

// A record of the kind or of a kind derived from it ("tcoedge-coedge").
bool isType(const Record* record, const std::string& name) {
  if (record == nullptr) return false;
  const std::string& t = record->type;
  if (t == name) return true;
  // "tcoedge-coedge" matches "coedge" but "tcoedge" does not: the name must be a whole
  // '-'-separated ending.
  return t.size() > name.size() + 1 && t.compare(t.size() - name.size(), name.size(), name) == 0 &&
         t[t.size() - name.size() - 1] == '-';
}

class Reader {
 public:
  explicit Reader(const Model& model);

  core::Result<Body> run();

 private:
  using Block = std::pair<std::int64_t, std::size_t>;
  detail::View view;
  // For each subtype definition index, the record and token position of its '{'; "ref n" blocks
  // are resolved through it.
  std::vector<Block> subtypes;
  // Kernel vertices and edges already built, keyed by record index. Reusing them is what turns
  // shared records into shared shapes.
  std::map<std::int64_t, TopoDS_Vertex> vertices;
  std::map<std::int64_t, TopoDS_Edge> edges;
  // Points with their body and tag, collected while building and applied to the finished body.
  reading::Probes probes;
  // Edges already handed to probeEdges, so that later bodies do not probe them again.
  std::set<std::int64_t> coloredEdges;

  const Record* at(std::int64_t index) const { return recordAt(view, index); }
  // Blocks are only made for records that exist.
  const Record& blockRecord(const Block& block) const { return *at(block.first); }
  static core::Error unsupported(const std::string& what) {
    return core::Error(core::code::acisUnsupported, "ACIS " + what + " is not read yet");
  }
  bool firstWordTrue(const Record& record) const;
  template <class F>
  void forEachAttribute(std::int64_t index, F&& visit) const;
  SubshapeTag colorOf(std::int64_t index) const;
  bool hasNoMergeAttribute(std::int64_t index) const;
  void probeEdges(std::int64_t body);
  std::optional<Block> subtypeBlock(const Record& record) const;
  std::optional<std::size_t> findSplineData(const Block& block, bool surface) const;
  std::string subtypeName(const std::optional<Block>& block) const;
  std::optional<Curve> helixCurve(const Block& block) const;
  std::optional<std::pair<Handle(Geom_Curve), double>> refitIntersectionCurve(const Record& edge,
                                                                             const Handle(Geom_Curve)& curve,
                                                                             double t0, double t1) const;
  std::int64_t faceOfCoedge(const Record* coedge) const;
  core::Result<Surface> splineSurface(const Record& record) const;
  core::Result<Curve> intersectionCurve(const Record& record) const;
  bool edgeReversed(const Record& record) const;
  core::Result<Surface> surface(const Record* record) const;
  core::Result<Curve> curve(const Record* record) const;
  core::Result<TopoDS_Face> makeFace(std::int64_t face);
  core::Result<TopoDS_Edge> edge(std::int64_t index);
  core::Result<TopoDS_Vertex> vertex(std::int64_t index);
  core::Result<TopoDS_Edge> apexEdge(const Record& edge, const TopoDS_Face& face, const Handle(Geom_Surface)& surface);
  core::Result<Body> finish(const TopoDS_Shape& shape) const;
};

// view keeps pointing into `model`, so the model must outlive the reader.
Reader::Reader(const Model& model) : view(model), subtypes(subtypeTable(model)) {}

// The block a record's first "{" opens, following at most 15 references to
// earlier definitions.
std::optional<Reader::Block> Reader::subtypeBlock(const Record& record) const {
  const auto& own = record.tokens;
  const auto first = std::find_if(own.begin(), own.end(), [](const Token& t) { return t.kind == TokenKind::SubtypeBegin; });
  if (first == own.end()) return std::nullopt;
  // The record's own index is taken from its address, so `record` must be one of the model's
  // records.
  Block block{std::int64_t(&record - view.model->records.data()), std::size_t(first - own.begin())};
  const Record* holder = &record;
  for (int hops = 0;; ++hops) {
    const auto& tokens = holder->tokens;
    const std::size_t j = block.second;
    // A block is final unless its '{' is followed by the word "ref" and a number. That number
    // indexes the subtype table and must be finite and in range.
    if (!(j + 2 < tokens.size() && tokens[j + 1].kind == TokenKind::Word && tokens[j + 1].text == "ref"))
      return block;
    // Gives up after 15 hops, so a reference cycle ends.
    if (hops == 15) return std::nullopt;
    const double n = tokens[j + 2].number;
    if (!std::isfinite(n) || n < 0 || n >= double(subtypes.size())) return std::nullopt;
    block = subtypes[std::size_t(n)];
    holder = at(block.first);
    if (holder == nullptr) return std::nullopt;
  }
}

// Looks only at depth 1, the block's own fields, and stops at the block's closing '}'. A "nubs" or
// "nurbs" word followed by a degree counts for a surface when a second degree number follows, and
// for a curve when a word or an enumeration follows. This tells the two kinds apart at the same
// word. The word's position is returned.
std::optional<std::size_t> Reader::findSplineData(const Block& block, bool surface) const {
  const auto& tokens = blockRecord(block).tokens;
  int depth = 0;
  for (std::size_t i = block.second; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::SubtypeBegin) ++depth;
    else if (t.kind == TokenKind::SubtypeEnd && --depth == 0) return std::nullopt;
    else if (depth == 1 && t.kind == TokenKind::Word && (t.text == "nubs" || t.text == "nurbs") &&
             i + 2 < tokens.size() && tokens[i + 1].kind == TokenKind::Number) {
      const Token& after = tokens[i + 2];
      constexpr std::uint8_t enumerationTag = 21;
      const bool secondDegree = after.kind == TokenKind::Number && after.tag != enumerationTag;
      const bool closure = after.kind == TokenKind::Word || after.tag == enumerationTag;
      if (surface ? secondDegree : closure) return i;
    }
  }
  return std::nullopt;
}

// Gives "?" when there is no block, and an empty string when the block ends at its '{'.
std::string Reader::subtypeName(const std::optional<Block>& block) const {
  if (!block) return "?";
  const auto& tokens = blockRecord(*block).tokens;
  return block->second + 1 < tokens.size() ? tokens[block->second + 1].text : std::string();
}

// A helix without taper, as a line in the parameters of the cylinder it
// winds on.
std::optional<Curve> Reader::helixCurve(const Block& block) const {
  const Record& record = blockRecord(block);
  TokenCursor c(view, record);
  // The cursor counts from the end of the header, so the block's position is shifted by
  // headerTokens. The + 2 steps over '{' and the subtype name, and the number skipped next is the
  // layout's leading integer.
  c.position = block.second + 2 >= std::size_t(view.headerTokens) ? block.second + 2 - std::size_t(view.headerTokens) : 0;
  (void)c.readNumber();
  double t0 = 0, t1 = 0;
  c.readBound(t0);
  c.readBound(t1);
  const math::Vector3 a = c.readVector3();
  const math::Vector3 b = c.readVector3();
  const math::Vector3 cc = c.readVector3();
  const math::Vector3 lead = c.readVector3();
  const double taper = c.readNumber();
  const math::Vector3 e = c.readVector3();
  const double r = b.length();
  // Only an untapered helix is taken. b and cc must be equally long and at right angles, so that
  // they span a circle of radius r, and the parameter range must not be empty.
  if (!c.ok || !finite(a) || !finite(b) || !finite(cc) || !finite(lead) || !finite(e) || !(r > 0) ||
      !(e.length() > 0) || std::abs(cc.length() - r) > 1e-9 * r || std::abs(math::dot(b, cc)) > 1e-9 * r * r ||
      taper != 0 || !(t1 > t0))
    return std::nullopt;
  const math::Vector3 axis = e.normalized();
  const gp_Ax3 axes(occt::toPnt(a), occt::toDir(axis), occt::toDir(b));
  Handle(Geom_CylindricalSurface) carrier = new Geom_CylindricalSurface(axes, r);
  // hand is +1 when cc turns the same way as axis × b and -1 otherwise; it sets the sign of the
  // angle around the cylinder.
  const double hand = math::dot(cc, math::cross(axis, b)) > 0 ? 1 : -1;
  // Height per radian: a lead of 10 along the axis gives 10 / 2π ≈ 1.59, so t running from 0 to 2π
  // climbs 10 in one turn.
  const double rise = math::dot(axis, lead) / 6.283185307179586;
  TColgp_Array1OfPnt2d poles(1, 2);
  // The 2-D line u = hand · t, v = rise · t, with linear knots at t0 and t1, lies on the cylinder
  // as the helix.
  poles.SetValue(1, gp_Pnt2d(hand * t0, rise * t0));
  poles.SetValue(2, gp_Pnt2d(hand * t1, rise * t1));
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, t0);
  knots.SetValue(2, t1);
  TColStd_Array1OfInteger mults(1, 2);
  mults.SetValue(1, 2);
  mults.SetValue(2, 2);
  Handle(Geom2d_BSplineCurve) line = new Geom2d_BSplineCurve(poles, knots, mults, 1);
  BRepBuilderAPI_MakeEdge maker(line, carrier, t0, t1);
  if (!maker.IsDone()) return std::nullopt;
  const TopoDS_Edge edge = maker.Edge();
  // The 3-D curve is fitted to the line on the cylinder to within 1e-9, with C2 continuity, degree
  // up to 14 and up to 400 segments. The curve's tolerance is at least 1e-6.
  if (!BRepLib::BuildCurve3d(edge, 1e-9, GeomAbs_C2, 14, 400)) return std::nullopt;
  double first = 0, last = 0;
  Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
  if (curve.IsNull()) return std::nullopt;
  return Curve{curve, std::max(BRep_Tool::Tolerance(edge), 1e-6)};
}

// The face a coedge bounds, through its loop; -1 when the chain breaks.
std::int64_t Reader::faceOfCoedge(const Record* coedge) const {
  if (coedge == nullptr) return -1;
  const Record* loop = at(view.pointer(*coedge, 4));
  if (loop == nullptr) return -1;
  const std::int64_t face = view.pointer(*loop, 2);
  return at(face) != nullptr ? face : -1;
}

// An approximate intersection curve between two exact surfaces, rebuilt on
// both of them.
std::optional<std::pair<Handle(Geom_Curve), double>> Reader::refitIntersectionCurve(const Record& edge,
                                                                                   const Handle(Geom_Curve)& curve,
                                                                                   double t0, double t1) const {
  // The edge's third pointer is a coedge, and that coedge's third pointer is its partner. The two
  // must bound different faces.
  const Record* coedge = at(view.pointer(edge, 2));
  if (coedge == nullptr) return std::nullopt;
  const Record* partner = at(view.pointer(*coedge, 2));
  if (partner == nullptr) return std::nullopt;
  const std::int64_t f1 = faceOfCoedge(coedge);
  const std::int64_t f2 = faceOfCoedge(partner);
  if (f1 == -1 || f2 == -1 || f1 == f2) return std::nullopt;
  auto a = surface(at(view.pointer(*at(f1), 4)));
  auto b = surface(at(view.pointer(*at(f2), 4)));
  // Both faces' surfaces must be exact, with tolerance no more than 1e-6, for the curve to be
  // rebuilt on them.
  if (core::isError(a) || core::isError(b) || core::valueOf(a).tolerance > 1e-6 || core::valueOf(b).tolerance > 1e-6)
    return std::nullopt;
  auto refit = reading::refitOnto(curve, t0, t1, core::valueOf(a).surface, core::valueOf(b).surface);
  // The returned tolerance is raised to the tolerance of either surface.
  if (refit) refit->second = std::max({refit->second, core::valueOf(a).tolerance, core::valueOf(b).tolerance});
  return refit;
}

core::Result<Surface> Reader::splineSurface(const Record& record) const {
  const auto block = subtypeBlock(record);
  std::optional<reading::SplineSurface> built;
  if (block)
    if (const auto word = findSplineData(*block, true))
      built = reading::splineSurfaceAt(blockRecord(*block).tokens, *word);
  if (!built) return unsupported("spline surface without its B-spline (" + subtypeName(block) + ")");
  // A spline stored looser than 1e-6 is accepted only within 0.001 of its pole box's diagonal. A
  // box with a 100 mm diagonal allows up to 0.1, so 0.2 is refused.
  if (built->tolerance > 1e-6) {
    Bnd_Box box;
    const TColgp_Array2OfPnt& poles = built->surface->Poles();
    for (int u = poles.LowerRow(); u <= poles.UpperRow(); ++u)
      for (int v = poles.LowerCol(); v <= poles.UpperCol(); ++v) box.Add(poles(u, v));
    const double diagonal = box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
    if (built->tolerance > 0.001 * diagonal) {
      std::string what = "spline surface stored only to within " + core::generalText(built->tolerance, 2) +
                         " of the true one (" + subtypeName(block) + ")";
      // Keeps the message to 160 characters.
      if (what.size() > 160) what.resize(160);
      return unsupported(what);
    }
  }
  // A true first word marks the surface as reversed against the kernel one.
  return Surface{built->surface, !firstWordTrue(record), built->tolerance};
}

// Tries the B-spline in the block first, then an untapered helix. A true first word reverses the
// curve.
core::Result<Curve> Reader::intersectionCurve(const Record& record) const {
  const auto block = subtypeBlock(record);
  std::optional<Curve> built;
  if (block) {
    if (const auto word = findSplineData(*block, false)) {
      if (auto spline = reading::splineCurveAt(blockRecord(*block).tokens, *word))
        built = Curve{spline->curve, spline->tolerance};
    } else if (subtypeName(block) == "helix_int_cur") {
      built = helixCurve(*block);
    }
  }
  if (!built) return unsupported("spline edge without its B-spline (" + subtypeName(block) + ")");
  if (firstWordTrue(record)) built->curve = built->curve->Reversed();
  return *built;
}

// Visits the record's attributes in chain order, at most 256; `visit`
// answers false to stop.
template <class F>
void Reader::forEachAttribute(std::int64_t index, F&& visit) const {
  const Record* record = at(index);
  // The record's first token leads to its attribute chain, and it is read only when the header has
  // at least three tokens. Each attribute's third token points to the next one, and -1 ends the
  // chain.
  if (record == nullptr || record->tokens.empty() || record->tokens[0].kind != TokenKind::Pointer ||
      view.headerTokens < 3)
    return;
  std::int64_t next = record->tokens[0].pointer;
  for (int taken = 0; taken < 256 && next != -1; ++taken) {
    const Record* attribute = at(next);
    if (attribute == nullptr || attribute->tokens.size() < 3) return;
    if (!visit(*attribute)) return;
    if (attribute->tokens[2].kind != TokenKind::Pointer) return;
    next = attribute->tokens[2].pointer;
  }
}

// Reads each attribute's last number. An index attribute sets colorIndex when the value fits a
// 32-bit int. A true-color attribute keeps the low 24 bits of its value, so -1 gives 0xFFFFFF. A
// later attribute of a kind replaces an earlier one. Nothing is returned when no color attribute
// is found or the only one is an index of 0 or less. A true color with no positive index keeps
// colorIndex 0.
SubshapeTag Reader::colorOf(std::int64_t index) const {
  bool present = false;
  bool trueColor = false;
  double colorIndex = 0;
  std::uint32_t rgb = 0;
  forEachAttribute(index, [&](const Record& attribute) {
    const auto last = std::find_if(attribute.tokens.rbegin(), attribute.tokens.rend(),
                                   [](const Token& t) { return t.kind == TokenKind::Number; });
    if (last == attribute.tokens.rend()) return true;
    const double value = std::round(last->number);
    if (attribute.type == "color-adesk-attrib" && value >= -2147483648.0 && value <= 2147483647.0) {
      present = true;
      colorIndex = value;
    } else if (attribute.type == "truecolor-adesk-attrib" && value >= -9223372036854775808.0 &&
               value < 9223372036854775808.0) {
      if (!present) colorIndex = 0;
      present = true;
      trueColor = true;
      rgb = std::uint32_t(std::uint64_t(std::int64_t(value)) & 0xFFFFFFu);
    }
    return true;
  });
  if (!present || (!trueColor && colorIndex <= 0)) return std::nullopt;
  SubshapeColor color;
  color.colorIndex = colorIndex > 0 ? std::uint32_t(colorIndex) : 0;
  if (trueColor) color.rgb = rgb;
  return color;
}

bool Reader::hasNoMergeAttribute(std::int64_t index) const {
  bool found = false;
  // Stops at the first no-merge attribute.
  forEachAttribute(index, [&](const Record& attribute) {
    found = attribute.type == "no_merge_attribute-st-attrib";
    return !found;
  });
  return found;
}

// Notes on the edges built so far that were not looked at yet.
void Reader::probeEdges(std::int64_t body) {
  // Runs after each body over every edge cached so far. coloredEdges ties each edge to the first
  // body that built it.
  for (const auto& [index, e] : edges) {
    if (!coloredEdges.insert(index).second) continue;
    const SubshapeTag color = colorOf(index);
    const bool noMerge = hasNoMergeAttribute(index);
    if (!color && !noMerge) continue;
    double first = 0, last = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, first, last);
    if (c.IsNull()) continue;
    // The probe is the curve's point at the middle of the edge's range, in model coordinates
    // before the body's transform is applied.
    const math::Vector3 middle = occt::toVector(c->Value((first + last) / 2));
    if (color) probes.edgeColors.push_back({middle, body, color});
    if (noMerge) probes.noMergeProbes.push_back({middle, body, std::nullopt});
  }
}

// The truth of the record's first word before any subtype block.
bool Reader::firstWordTrue(const Record& record) const {
  for (const Token& t : view.fields(record)) {
    if (t.kind == TokenKind::SubtypeBegin) return false;
    if (t.kind == TokenKind::Word) return t.truth;
  }
  return false;
}

// An edge's sense is the first word after its four pointers.
bool Reader::edgeReversed(const Record& record) const {
  int pointers = 0;
  for (const Token& t : view.fields(record)) {
    if (t.kind == TokenKind::Pointer) ++pointers;
    else if (t.kind == TokenKind::Word && pointers >= 4) return t.truth;
  }
  return false;
}

core::Result<Surface> Reader::surface(const Record* record) const {
  if (record == nullptr) return damaged("ACIS face without a surface");
  TokenCursor c(view, *record);
  const std::string& type = record->type;
  if (type == "plane-surface") {
    const math::Vector3 root = c.readVector3();
    const math::Vector3 normal = c.readVector3();
    const math::Vector3 u = c.readVector3();
    if (!c.ok || !finite(root) || !finite(normal) || !finite(u) || normal.length() <= 0)
      return damaged("bad plane-surface");
    gp_Ax3 axes(occt::toPnt(root), occt::toDir(normal));
    const gp_XYZ n = xyz(normal.normalized());
    // u sets the x direction only when part of it lies off the normal. A u parallel to the normal
    // is ignored, and the kernel's own x direction stays.
    const gp_XYZ inPlane = xyz(u) - n * xyz(u).Dot(n);
    if (inPlane.Modulus() > 1e-12) axes.SetXDirection(gp_Dir(xyz(u)));
    return Surface{new Geom_Plane(axes), true, 1e-6};
  }
  if (type == "cone-surface") {
    const math::Vector3 origin = c.readVector3();
    const math::Vector3 axis = c.readVector3();
    const math::Vector3 major = c.readVector3();
    const double ratio = c.readNumber();
    // The two bounds between the ratio and the sine are read past and not used.
    for (int i = 0; i < 2; ++i) {
      double skipped = 0;
      c.readBound(skipped);
    }
    const double sine = c.readNumber();
    const double cosine = c.readNumber();
    if (!c.ok || !finite(origin) || !finite(axis) || !finite(major) || !std::isfinite(ratio) ||
        !std::isfinite(sine) || !std::isfinite(cosine) || major.length() <= 0 || axis.length() <= 0 || cosine == 0)
      return damaged("bad cone-surface");
    const gp_Ax3 axes(occt::toPnt(origin), occt::toDir(axis), occt::toDir(major));
    const double big = major.length();
    const double r = std::abs(ratio);
    // A zero sine makes a cylinder: circular when the ratio is 1, otherwise an ellipse extruded
    // along the axis. The ellipse's larger radius must be its major one. With a major vector of
    // length 4, ratio 0.5 gives radii 4 and 2 along the x direction, and ratio 2 gives 8 along the
    // y direction with 4. The cosine's sign gives the sense.
    if (std::abs(sine) < 1e-12) {
      if (std::abs(r - 1) < 1e-12) return Surface{new Geom_CylindricalSurface(axes, big), cosine > 0, 1e-6};
      const double m = r * big;
      Handle(Geom_Ellipse) ellipse =
          big >= m ? new Geom_Ellipse(gp_Ax2(axes.Location(), axes.Direction(), axes.XDirection()), big, m)
                   : new Geom_Ellipse(gp_Ax2(axes.Location(), axes.Direction(), axes.YDirection()), m, big);
      return Surface{new Geom_SurfaceOfLinearExtrusion(ellipse, axes.Direction()), cosine > 0, 1e-6};
    }
    // A circular cone with semi-angle atan(sine / cosine), and the major length as its reference
    // radius.
    if (std::abs(r - 1) < 1e-12)
      return Surface{new Geom_ConicalSurface(axes, std::atan(sine / cosine), big), cosine > 0, 1e-6};
    return unsupported("elliptical cone");
  }
  if (type == "sphere-surface") {
    const math::Vector3 centre = c.readVector3();
    const double radius = c.readNumber();
    const math::Vector3 uOrigin = c.readVector3();
    const math::Vector3 pole = c.readVector3();
    if (!c.ok || !finite(centre) || !std::isfinite(radius) || !finite(uOrigin) || !finite(pole) || radius == 0 ||
        pole.length() <= 0)
      return damaged("bad sphere-surface");
    gp_Ax3 axes(occt::toPnt(centre), occt::toDir(pole));
    if (uOrigin.length() > 0) axes.SetXDirection(occt::toDir(uOrigin));
    // A negative radius gives the same sphere with its sense reversed.
    return Surface{new Geom_SphericalSurface(axes, std::abs(radius)), radius > 0, 1e-6};
  }
  if (type == "torus-surface") {
    const math::Vector3 centre = c.readVector3();
    const math::Vector3 normal = c.readVector3();
    const double a = c.readNumber();
    const double minor = c.readNumber();
    const math::Vector3 uOrigin = c.readVector3();
    if (!c.ok || !finite(centre) || !finite(normal) || !std::isfinite(a) || !std::isfinite(minor) ||
        !finite(uOrigin) || normal.length() <= 0 || minor == 0)
      return damaged("bad torus-surface");
    gp_Ax3 axes(occt::toPnt(centre), occt::toDir(normal));
    if (uOrigin.length() > 0) axes.SetXDirection(occt::toDir(uOrigin));
    const double b = std::abs(minor);
    // A ring torus when the major radius exceeds the minor one. A major radius of -b or less is
    // refused.
    if (std::abs(a) > b) return Surface{new Geom_ToroidalSurface(axes, std::abs(a), b), minor > 0, 1e-6};
    if (a <= -b) return damaged("bad torus-surface");
    // A spindle or horn torus: the part of the tube's circle on the outer
    // side of the axis, revolved.
    const double h = std::sqrt(std::max(0.0, b * b - a * a));
    const gp_XYZ o = axes.Location().XYZ();
    const gp_XYZ d = axes.Direction().XYZ();
    const gp_XYZ x = axes.XDirection().XYZ();
    Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(o + d * h), gp_Pnt(o + x * (a + b)), gp_Pnt(o - d * h));
    Handle(Geom_SurfaceOfRevolution) s = new Geom_SurfaceOfRevolution(arc, gp_Ax1(axes.Location(), axes.Direction()));
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    s->Bounds(u1, u2, v1, v2);
    gp_Pnt p;
    gp_Vec du, dv;
    // The sense is found by sampling at the arc's middle. A kernel normal pointing away from the
    // tube's centre counts as outward, and it must agree with the sign of the minor radius.
    s->D1(0, (v1 + v2) / 2, p, du, dv);
    const gp_XYZ tubeCentre = o + x * a;
    const bool outward = (p.XYZ() - tubeCentre).Dot(du.Crossed(dv).XYZ()) > 0;
    return Surface{s, outward == (minor > 0), 1e-6};
  }
  if (type == "spline-surface") return splineSurface(*record);
  return unsupported(type);
}

core::Result<Curve> Reader::curve(const Record* record) const {
  if (record == nullptr) return damaged("ACIS edge without a curve");
  TokenCursor c(view, *record);
  const std::string& type = record->type;
  if (type == "straight-curve") {
    const math::Vector3 root = c.readVector3();
    const math::Vector3 direction = c.readVector3();
    // Any direction longer than 1e-300 becomes the line's unit direction.
    if (!c.ok || !finite(root) || !finite(direction) || direction.length() < 1e-300)
      return damaged("bad straight-curve");
    return Curve{new Geom_Line(occt::toPnt(root), occt::toDir(direction)), 1e-6};
  }
  if (type == "ellipse-curve") {
    const math::Vector3 centre = c.readVector3();
    const math::Vector3 normal = c.readVector3();
    const math::Vector3 major = c.readVector3();
    const double q = c.readNumber();
    const double m = major.length();
    if (!c.ok || !finite(centre) || !finite(normal) || !finite(major) || !std::isfinite(q) || m <= 0 ||
        normal.length() <= 0 || q <= 0)
      return damaged("bad ellipse-curve");
    const gp_Dir n = occt::toDir(normal);
    const gp_Dir u = occt::toDir(major);
    const gp_Pnt o = occt::toPnt(centre);
    // q is the minor-to-major ratio. Near 1 it gives a circle of radius |major|, and below 1 an
    // ellipse with its major axis along the given vector. Above 1 the roles swap: |major| = 2 and
    // q = 3 give a major radius of 6 along normal × major and a minor radius of 2.
    if (std::abs(q - 1) < 1e-12) return Curve{new Geom_Circle(gp_Ax2(o, n, u), m), 1e-6};
    if (q < 1) return Curve{new Geom_Ellipse(gp_Ax2(o, n, u), m, q * m), 1e-6};
    return Curve{new Geom_Ellipse(gp_Ax2(o, n, n.Crossed(u)), q * m, m), 1e-6};
  }
  if (type == "intcurve-curve") return intersectionCurve(*record);
  return unsupported(type);
}

// Cached by record index, so each vertex record yields one kernel vertex, made with tolerance
// 1e-6.
core::Result<TopoDS_Vertex> Reader::vertex(std::int64_t index) {
  if (auto found = vertices.find(index); found != vertices.end()) return found->second;
  const std::optional<math::Vector3> point = vertexPoint(view, index);
  if (!point || !finite(*point)) return damaged("ACIS vertex without a point");
  TopoDS_Vertex v;
  BRep_Builder().MakeVertex(v, occt::toPnt(*point), vertexTolerance);
  vertices.emplace(index, v);
  return v;
}

core::Result<TopoDS_Edge> Reader::edge(std::int64_t index) {
  if (auto found = edges.find(index); found != edges.end()) return found->second;
  const Record* record = at(index);
  if (record == nullptr) return damaged("bad ACIS edge");
  // An edge's first two pointers are its start and end vertices, and its fourth is its curve. The
  // curve is reversed for a reversed edge before the vertices are projected, so the parameters run
  // from start to end.
  const std::vector<std::int64_t> pointers = view.pointers(*record);
  if (pointers.size() < 4) return damaged("bad ACIS edge");
  const bool reversed = edgeReversed(*record);
  auto startRead = vertex(pointers[0]);
  if (core::isError(startRead)) return core::errorOf(startRead);
  auto endRead = vertex(pointers[1]);
  if (core::isError(endRead)) return core::errorOf(endRead);
  auto made = curve(at(pointers[3]));
  if (core::isError(made)) return core::errorOf(made);
  const TopoDS_Vertex start = core::valueOf(startRead);
  const TopoDS_Vertex end = core::valueOf(endRead);
  Handle(Geom_Curve) c = core::valueOf(made).curve;
  double tol = core::valueOf(made).tolerance;
  const auto fields = view.fields(*record);
  // On a tolerant edge, the last field, when it is a finite number, raises the tolerance to its
  // magnitude.
  if (record->type == "tedge-edge" && !fields.empty() && fields.back().kind == TokenKind::Number &&
      std::isfinite(fields.back().number))
    tol = std::max(tol, std::abs(fields.back().number));
  if (reversed) c = c->Reversed();

  const gp_Pnt p0 = BRep_Tool::Pnt(start);
  const gp_Pnt p1 = BRep_Tool::Pnt(end);
  ShapeAnalysis_Curve analysis;
  gp_Pnt projected;
  double t0 = 0, t1 = 0;
  double distStart = analysis.Project(c, p0, tol, projected, t0, false);
  double distEnd = analysis.Project(c, p1, tol, projected, t1, false);
  const bool oneVertex = pointers[0] == pointers[1];
  // On a periodic curve, one vertex at both ends means a full period. Otherwise the end parameter
  // is moved into (t0, t0 + period].
  if (c->IsPeriodic()) {
    const double period = c->Period();
    if (oneVertex) {
      t1 = t0 + period;
    } else {
      // One step instead of a loop: a parameter far from the first period
      // would otherwise take that many additions.
      const double low = t0 + 1e-9;
      // With period 2π, t0 = 1 and t1 = -5, fmod gives about -6, so shifted ≈ -5. That is at most
      // low, so one period is added and t1 ≈ 1.28.
      double shifted = low + std::fmod(t1 - low, period);
      if (shifted <= low) shifted += period;
      if (shifted > t0 + period) shifted -= period;
      t1 = shifted;
    }
  } else if (oneVertex && c->IsClosed()) {
    t0 = c->FirstParameter();
    t1 = c->LastParameter();
  } else {
    // Any other curve must be run forwards, and the parameters are clipped to the curve's own
    // range.
    if (t0 > t1) return damaged("ACIS edge runs against its curve");
    t0 = std::max(c->FirstParameter(), t0);
    t1 = std::min(c->LastParameter(), t1);
  }
  const Record* curveRecord = at(pointers[3]);
  // Only plain edges on approximate intersection curves are refitted. The refit's whole range
  // replaces the projected parameters, and the vertex gaps are measured again.
  if (core::valueOf(made).tolerance > 1e-6 && record->type == "edge" && curveRecord->type == "intcurve-curve") {
    if (auto refit = refitIntersectionCurve(*record, c, t0, t1)) {
      c = refit->first;
      tol = refit->second;
      t0 = c->FirstParameter();
      t1 = c->LastParameter();
      distStart = p0.Distance(c->Value(t0));
      distEnd = p1.Distance(c->Value(t1));
    }
  }
  // The edge tolerance covers the curve's own tolerance and each vertex gap, with 1% to spare.
  // Vertices with a smaller tolerance are raised to it, which reaches every edge that shares them.
  const double tolerance = std::max({tol, 1.01 * distStart, 1.01 * distEnd});
  BRep_Builder builder;
  TopoDS_Edge e;
  builder.MakeEdge(e, c, tolerance);
  for (const TopoDS_Vertex& v : {start, end})
    if (BRep_Tool::Tolerance(v) < tolerance) builder.UpdateVertex(v, tolerance);
  builder.Add(e, start.Oriented(TopAbs_FORWARD));
  builder.Add(e, end.Oriented(TopAbs_REVERSED));
  builder.Range(e, t0, t1);
  // Only a finished edge is cached; an edge that failed is built again if it is met again.
  edges.emplace(index, e);
  return e;
}

// Builds the degenerate edge of a coedge whose edge has no curve, at a vertex where the face's
// surface collapses. The ends of the singular line in the surface's parameters, found within 1e-5
// of the vertex, give a 2-D line from a towards b with range 0 to its length. The vertex is both
// ends.
core::Result<TopoDS_Edge> Reader::apexEdge(const Record& record, const TopoDS_Face& face,
                                           const Handle(Geom_Surface)& surface) {
  auto read = vertex(view.pointer(record, 0));
  if (core::isError(read)) return core::errorOf(read);
  const TopoDS_Vertex v = core::valueOf(read);
  const gp_Pnt p = BRep_Tool::Pnt(v);
  Handle(ShapeAnalysis_Surface) analysis = new ShapeAnalysis_Surface(surface);
  gp_Pnt2d a, b;
  double first = 0, last = 0;
  if (!analysis->DegeneratedValues(p, 10 * 1e-6, a, b, first, last, false))
    return core::Error(core::code::kernel, "ACIS point edge is not at a singular point of its face");
  const gp_Vec2d along(a, b);
  if (along.Magnitude() < 1e-12) return core::Error(core::code::kernel, "empty singular line");
  BRep_Builder builder;
  TopoDS_Edge e;
  builder.MakeEdge(e);
  builder.Add(e, v.Oriented(TopAbs_FORWARD));
  builder.Add(e, v.Oriented(TopAbs_REVERSED));
  builder.UpdateEdge(e, new Geom2d_Line(a, gp_Dir2d(along)), face, 1e-6);
  builder.Range(e, face, 0, along.Magnitude());
  builder.Degenerated(e, true);
  return e;
}

core::Result<TopoDS_Face> Reader::makeFace(std::int64_t faceIndex) {
  // The face's fifth pointer is its surface and its second is its first loop. A face with no loop
  // takes the surface's natural bounds.
  const Record& record = *at(faceIndex);
  const bool reversed = firstWordTrue(record);
  auto read = surface(at(view.pointer(record, 4)));
  if (core::isError(read)) return core::errorOf(read);
  const Surface* made = &core::valueOf(read);
  const std::int64_t firstLoop = view.pointer(record, 1);
  TopoDS_Face face;
  BRep_Builder builder;
  if (firstLoop == -1) {
    BRepBuilderAPI_MakeFace maker(made->surface, made->tolerance);
    if (!maker.IsDone()) return core::Error(core::code::kernel, "the ACIS model did not convert to a valid body");
    face = maker.Face();
  } else {
    builder.MakeFace(face, made->surface, made->tolerance);
  }
  // flip is true when the face's reversal does not cancel the surface's. A face that is not
  // reversed, on a surface of the same sense, keeps its orientation. So does a reversed face on a
  // reversed surface, such as a sphere with a negative radius. Under a flip, wires are added
  // reversed so they stay in step with the face once the face itself is reversed at the end.
  const bool flip = reversed == made->sameSense;
  std::set<std::int64_t> loopsSeen;
  for (std::int64_t loop = firstLoop; loop != -1;) {
    const Record* loopRecord = at(loop);
    // A loop met again would be followed forever.
    if (!isType(loopRecord, "loop") || !loopsSeen.insert(loop).second || loopsSeen.size() > maxLoopsPerFace)
      return damaged("bad ACIS loop");
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    // A loop's second pointer is its first coedge. Each coedge's first pointer is the next coedge
    // and its fourth is its edge. The ring ends on coming back to the first coedge, on -1, or
    // after maxCoedgesPerLoop coedges.
    if (view.pointers(*loopRecord).size() >= 2) {
      const std::int64_t first = view.pointer(*loopRecord, 1);
      std::size_t taken = 0;
      for (std::int64_t coedge = first; coedge != -1 && taken < maxCoedgesPerLoop; ++taken) {
        const Record* co = at(coedge);
        if (!isType(co, "coedge")) return damaged("bad ACIS coedge");
        const std::int64_t edgeIndex = view.pointer(*co, 3);
        const Record* edgeRecord = at(edgeIndex);
        // An edge with four or more pointers whose curve pointer is -1 is a point edge. It is
        // built against this face and is not cached.
        auto e = edgeRecord != nullptr && view.pointers(*edgeRecord).size() >= 4 && view.pointer(*edgeRecord, 3) == -1
                     ? apexEdge(*edgeRecord, face, made->surface)
                     : edge(edgeIndex);
        if (core::isError(e)) return core::errorOf(e);
        const TopoDS_Edge& built = core::valueOf(e);
        // A true first word puts the edge into the wire against its own direction.
        builder.Add(wire, firstWordTrue(*co) ? built.Reversed() : TopoDS_Shape(built));
        const std::int64_t next = view.pointer(*co, 0);
        if (next == first) break;
        coedge = next;
      }
    }
    // Every wire is marked closed, whether or not its ring came back to its start.
    wire.Closed(true);
    builder.Add(face, flip ? wire.Reversed() : TopoDS_Shape(wire));
    // The next loop comes through the loop's first pointer.
    loop = view.pointer(*loopRecord, 0);
  }
  // Parameter curves are computed only after all wires are in, and before the face is reversed.
  reading::addParameterCurves(face, made->surface, made->tolerance);
  if (flip) face.Reverse();
  return face;
}

// Parameter curves of B-spline edges get more knots, so that the kernel's
// checks sample them finely enough.
void refineSplineEdgeKnots(const TopoDS_Shape& shape) {
  BRep_Builder builder;
  for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
    const TopoDS_Face& face = TopoDS::Face(faces.Current());
    std::set<TopoDS_TShape*> seen;
    for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(x.Current());
      // Each edge is taken once per face, leaving out degenerate edges and seams, which have two
      // parameter curves on the face. Only edges on B-spline curves are refined.
      if (!seen.insert(e.TShape().get()).second || BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e, face)) continue;
      double first = 0, last = 0;
      if (Handle(Geom_BSplineCurve)::DownCast(BRep_Tool::Curve(e, first, last)).IsNull()) continue;
      Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(e, face, first, last);
      if (pcurve.IsNull()) continue;
      builder.UpdateEdge(e, reading::withRefinedKnots(pcurve, 16), face, BRep_Tool::Tolerance(e));
    }
  }
}

// Heals the compound to 1e-6, letting open shells become solids, then refines parameter curves and
// orients every closed solid. A body the kernel finds invalid is refused.
core::Result<Body> Reader::finish(const TopoDS_Shape& shape) const {
  Handle(ShapeFix_Shape) fixer = new ShapeFix_Shape(shape);
  fixer->SetPrecision(1e-6);
  fixer->FixSolidTool()->CreateOpenSolidMode() = true;
  fixer->Perform();
  TopoDS_Shape fixed = fixer->Shape();
  refineSplineEdgeKnots(fixed);
  for (TopExp_Explorer x(fixed, TopAbs_SOLID); x.More(); x.Next()) {
    TopoDS_Solid solid = TopoDS::Solid(x.Current());
    BRepLib::OrientClosedSolid(solid);
  }
  Body body(fixed);
  if (!body.isValid()) return core::Error(core::code::kernel, "the ACIS model did not convert to a valid body");
  return body;
}

core::Result<Body> Reader::run() {
  // The first pass takes bodies in record order and groups lumps, shells and faces by their
  // owner's index: the lump's third pointer, the shell's fifth and the face's third. Derived face
  // types are included.
  std::vector<std::int64_t> bodies;
  std::map<std::int64_t, std::vector<std::int64_t>> lumps, shells, faces;
  const auto& records = view.model->records;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    const auto index = std::int64_t(i);
    if (r.type == "body") bodies.push_back(index);
    else if (r.type == "lump") lumps[view.pointer(r, 2)].push_back(index);
    else if (r.type == "shell") shells[view.pointer(r, 4)].push_back(index);
    else if (isType(&r, "face")) faces[view.pointer(r, 2)].push_back(index);
  }
  if (bodies.empty()) return damaged("the ACIS model has no body");
  BRep_Builder builder;
  TopoDS_Compound top;
  builder.MakeCompound(top);
  int lumpCount = 0;
  for (std::int64_t body : bodies) {
    const auto bodyLumps = lumps.find(body);
    // A body without lumps is skipped, unless its second pointer, a wire, is set.
    if (bodyLumps == lumps.end()) {
      if (view.pointer(*at(body), 1) != -1)
        return core::Error(core::code::acisUnsupported, "ACIS wire bodies are not read yet");
      continue;
    }
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (std::int64_t lump : bodyLumps->second) {
      std::vector<TopoDS_Shell> lumpShells;
      for (std::int64_t shell : shells[lump]) {
        TopoDS_Shell s;
        builder.MakeShell(s);
        for (std::int64_t face : faces[shell]) {
          auto f = makeFace(face);
          if (core::isError(f)) return core::errorOf(f);
          builder.Add(s, core::valueOf(f));
          // Face colors are probed at a point inside the built face, before the body's transform.
          if (const SubshapeTag color = colorOf(face))
            if (const auto inside = reading::pointInsideFace(core::valueOf(f)))
              probes.faceColors.push_back({*inside, body, color});
        }
        // A shell is marked closed when the kernel finds it closed. A lump becomes a solid only
        // when it has shells and every one of them is closed; otherwise its shells go in loose.
        s.Closed(BRep_Tool::IsClosed(s));
        lumpShells.push_back(s);
      }
      const bool allClosed =
          !lumpShells.empty() && std::all_of(lumpShells.begin(), lumpShells.end(), [](auto& s) { return s.Closed(); });
      if (allClosed) {
        TopoDS_Solid solid;
        builder.MakeSolid(solid);
        for (const TopoDS_Shell& s : lumpShells) builder.Add(solid, s);
        builder.Add(compound, solid);
      } else {
        for (const TopoDS_Shell& s : lumpShells) builder.Add(compound, s);
      }
      ++lumpCount;
    }
    probeEdges(body);
    // The body's transform moves its compound, and a default Transform is used when none is read.
    const Transform t = view.bodyTransform(body).value_or(Transform{});
    auto placed = Body(compound).transformed(t.asMatrix());
    if (core::isError(placed)) return core::errorOf(placed);
    builder.Add(top, core::valueOf(placed).shape());
  }
  // A model that has bodies but no lumps gives an empty body.
  if (lumpCount == 0) return Body();
  auto finished = finish(top);
  // Probes are applied only when some were collected, and an error from finish is returned as it
  // is.
  if (core::isError(finished) || probes.empty()) return finished;
  return reading::tagged(view, core::valueOf(finished), probes);
}

// A fresh Reader per model keeps its caches from reaching across models. The work runs inside
// occt::guarded with this label.
core::Result<Body> readModel(const Model& model) {
  return occt::guarded<Body>("Reading the ACIS model", [&]() { return Reader(model).run(); });
}

}  // namespace

// Skips to the next word. A true word means a bound follows, which is taken only when finite; a
// false word, or no word at all, leaves `bound` unchanged.
void TokenCursor::readBound(double& bound) noexcept {
  while (position < tokens.size() && tokens[position].kind != TokenKind::Word) ++position;
  if (position >= tokens.size()) return;
  if (!tokens[position++].truth) return;
  const double value = readNumber();
  if (std::isfinite(value)) bound = value;
}

// The binary form is tried first. The model is reset afterwards, so a failed binary parse leaves
// nothing behind for the text parse. When neither form reads, the answer is notAcis.
core::Result<Body> toBody(const std::vector<std::uint8_t>& sab, const std::vector<std::string>& sat) {
  Model model;
  if (!sab.empty() && parseSab(model, sab)) return readModel(model);
  model = Model();
  if (!sat.empty() && parseSat(model, sat)) return readModel(model);
  return core::Error(core::code::notAcis, "not an ACIS model");
}

}  // namespace torv::geom::acis
