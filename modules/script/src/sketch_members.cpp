/*
 * Registers the Python Sketch class's methods and properties in one call, defineSketchMembers,
 * binding each name to a reader, adder or constraint function with its keyword names, defaults and
 * docstring. A few members are thin local adapters defined first: templates fix a constraint kind
 * at compile time so one helper serves several Python names, and tangent chooses between a point
 * form and a curve form. Equality and hashing rest on the design reference and the sketch's
 * feature id.
 */
#include <pybind11/stl.h>

#include "member_tables.hpp"
#include "sketch_adders.hpp"
#include "sketch_constraints.hpp"
#include "sketch_placement.hpp"
#include "sketch_profiles.hpp"
#include "sketch_readers.hpp"
#include "sketch_shape_adders.hpp"
#include "torv/script/script_error.hpp"

// The Sketch class's members in their order. Its constraints of two objects
// go through the sketch readers; the rest of its drawing, editing and
// reporting arrives with the sketch editing services.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

namespace {

// The sketch is looked up first and the result discarded, then the feature handle is built from
// the same design reference and id.
py::object sketchFeature(const PySketch& s) {
  (void)s.sketch();
  return py::cast(PyFeature{s.ref, s.id});
}

// The name lives on the timeline feature with the sketch's id, so it is read from there rather
// than from the sketch.
std::string sketchName(const PySketch& s) {
  (void)s.sketch();
  return designOf(s.ref).feature(s.id)->name;
}

// Counts every entity in the list, construction geometry included.
std::size_t sketchLength(const PySketch& s) { return s.sketch().entities.size(); }

// Kind is a template argument, so each instantiation is a separate plain function that cls.def can
// bind under its own name.
template <sketch::ConstraintKind Kind>
PyConstraint lineOrTwoPointsMember(const PySketch& s, const py::object& first, const py::object& second) {
  return lineOrTwoPoints(s, Kind, first, second);
}

// The same pattern for constraints between two whole entities, one instantiation per constraint
// name registered below.
template <sketch::ConstraintKind Kind>
PyConstraint twoEntitiesMember(const PySketch& s, const py::object& first, const py::object& second) {
  return addTwoEntityConstraint(s, Kind, first, second);
}

// Given a point, tangency is of two ends that meet (splines, elliptical
// arcs); given two curves, of the curves themselves.
PyConstraint tangentMember(const PySketch& s, const py::object& first, const py::object& second) {
  // A point on either side chooses the end form, so a point given with a curve also goes to
  // endsThatMeet.
  if (py::isinstance<PyPoint>(first) || py::isinstance<PyPoint>(second))
    return endsThatMeet(s, sketch::ConstraintKind::tangent, first, second);
  return addTwoEntityConstraint(s, sketch::ConstraintKind::tangent, first, second);
}

// Smoothness has only the end form, so whatever is given goes to endsThatMeet.
PyConstraint smoothMember(const PySketch& s, const py::object& first, const py::object& second) {
  return endsThatMeet(s, sketch::ConstraintKind::smooth, first, second);
}

}  // namespace

// Registers every Sketch member in one pass, in the order written, on the class binding it is
// given.
void defineSketchMembers(Class<PySketch>& cls) {
  // Read-only: no setter is bound, so the feature can be reached from here but not replaced.
  cls.def_property_readonly("feature", &sketchFeature,
      "The timeline feature that holds it (its name, health, suppression).");
  cls.def("import_dxf", [](const PySketch&, const std::string&, const std::string&, double, py::object,
      py::object, py::object, bool) -> py::dict {
        notAvailableYet("Sketch.import_dxf"); },
      "path"_a, "units"_a = "", "scale"_a = 1.0, "offset"_a = py::none(), "layers"_a = py::none(),
      "tolerance"_a = py::none(), "constrain"_a = true,
      "Bring a drawing's (.dxf, .dwg) lines, arcs, circles, ellipses, polylines, splines and points "
      "into this sketch - its X and Y the sketch's, blocks where they are placed - with ends that meet "
      "(within tolerance, in the design's unit; a millionth of a millimetre by default) made "
      "coincident. units: the file's (mm, cm, m, in, ft); empty: what the drawing says. Then times "
      "scale, moved by offset (x, y). layers: a name or a list (any case). One undo step. Returns "
      "{lines, arcs, circles, ellipses, splines, points, coincident, skipped, units, warnings}.");
  cls.def("export_dxf", [](const PySketch&, const std::string&, const std::string&, bool,
      const std::string&) -> std::int64_t {
        notAvailableYet("Sketch.export_dxf"); },
      "path"_a, "units"_a = "mm", "construction"_a = false, "layer"_a = "0",
      "Write the sketch's curves and points as a drawing (.dxf, or .dwg by the name), in its own "
      "coordinates and the unit asked (mm, cm, m, in, ft): lines, arcs, circles, ellipses as such and "
      "splines as the B-splines they are; construction curves on their own layer when asked. Returns "
      "how many were written.");
  // Read-only as well; the name changes only through the feature.
  cls.def_property_readonly("name", &sketchName,
      "Its name in the timeline (rename it through feature.name).");
  // Read-only; the entities themselves change through the adders, edits and entity setters.
  cls.def_property_readonly("entities", &sketchEntities,
      "In the order they were drawn.");
  // No __bool__ is bound, so Python falls back to __len__ and an empty sketch tests false.
  cls.def("__len__", &sketchLength);
  // at is required; construction is a keyword with a default, so add_point((1, 2)) draws ordinary
  // geometry.
  cls.def("add_point", &addPoint,
      "at"_a, "construction"_a = false,
      "A point at `at`, (x, y) in the sketch's coordinates.");
  // start and end are named, so add_line(end=..., start=...) works as well as the positional
  // order.
  cls.def("add_line", &addLine,
      "start"_a, "end"_a, "construction"_a = false,
      "A line from `start` to `end`, (x, y) in the sketch's coordinates.");
  // center and radius are both required; no radius is assumed.
  cls.def("add_circle", &addCircle,
      "center"_a, "radius"_a, "construction"_a = false,
      "A circle of `radius` (in the design's length unit) about `center`.");
  // The four geometric values are required in this order, with construction last and defaulting to
  // False.
  cls.def("add_arc", &addArc,
      "center"_a, "radius"_a, "start_angle"_a, "end_angle"_a, "construction"_a = false,
      "Counter-clockwise from start_angle to end_angle.");
  // rotation defaults to 0.0, so an ellipse lies along the sketch's axes unless turned.
  cls.def("add_ellipse", &addEllipse,
      "center"_a, "radius_x"_a, "radius_y"_a, "rotation"_a = 0.0, "construction"_a = false,
      "Half its size along its own X axis and along its own Y axis; rotation turns that X axis from "
      "the sketch's.");
  // Unlike add_ellipse, rotation comes after the two angles, so a positional call gives it sixth.
  cls.def("add_elliptical_arc", &addEllipticalArc,
      "center"_a, "radius_x"_a, "radius_y"_a, "start_angle"_a, "end_angle"_a, "rotation"_a = 0.0,
      "construction"_a = false,
      "Counter-clockwise from start_angle to end_angle, each the angle a circle's point had before it "
      "was stretched into the ellipse (0 is the end of its X axis, a quarter turn the end of its Y "
      "axis).");
  // Only points is required; fit and construction are keywords with defaults.
  cls.def("add_spline", &addSpline,
      "points"_a, "fit"_a = true, "construction"_a = false,
      "A spline through the points (fit=True), or drawn toward them with the points as its control "
      "points (fit=False).");
  // Takes no radius argument, and center comes first, unlike add_arc_three_points.
  cls.def("add_arc_through", &addArcThrough,
      "center"_a, "start"_a, "end"_a, "construction"_a = false,
      "Counter-clockwise from start to end; the start gives the radius.");
  // The order is start, through, end, with the middle argument the point the arc passes through.
  cls.def("add_arc_three_points", &addArcThreePoints,
      "start"_a, "through"_a, "end"_a, "construction"_a = false,
      "An arc from `start` through `through` to `end` (either way round); refused if the three are in "
      "a line.");
  cls.def("add_pattern", [](const PySketch&, py::object, py::object, py::object, py::object, py::object,
      py::object, py::object) -> PyPattern {
        notAvailableYet("Sketch.add_pattern"); },
      "entities"_a, "count"_a, "spacing"_a, "direction"_a = py::make_tuple(1.0, 0.0), "count2"_a = py::none(),
      "spacing2"_a = py::none(), "direction2"_a = py::make_tuple(0.0, 1.0),
      "A pattern that stays one: the entities repeated count times in all along direction, spacing "
      "apart (and count2 rows along direction2). count and spacing are expressions or numbers and "
      "become parameters of the design: pattern.count.expression = \"6\" adds two more. Its instances "
      "are reference entities. (pattern_rectangular makes plain copies instead.)");
  cls.def("add_circular_pattern", [](const PySketch&, py::object, py::object, py::object, py::object) -> PyPattern {
        notAvailableYet("Sketch.add_circular_pattern"); },
      "entities"_a, "about"_a, "count"_a, "angle"_a = py::none(),
      "The same round a point of the sketch: count in all, evenly round a whole turn, or spread over "
      "angle with the last one at it.");
  cls.def_property_readonly("patterns", [](const PySketch&) -> py::object { notAvailableYet("Sketch.patterns"); },
      "Its patterns that stay patterns (add_pattern, add_circular_pattern).");
  cls.def("infer_line", [](const PySketch&, py::object, py::object, double, py::object, bool) -> py::dict {
        notAvailableYet("Sketch.infer_line"); },
      "start"_a, "to"_a, "reach"_a = 1.0, "toward"_a = py::none(), "suppress"_a = false,
      "What a line drawn from start to (x, y) would be given, without drawing it: where its ends would "
      "land and why (\"coincident\", \"midpoint\", \"on_curve\" for an end; \"horizontal\", "
      "\"vertical\", \"parallel\", \"perpendicular\", \"tangent\" for the line). reach: how near "
      "counts as on. toward: lines it may be parallel or square to besides those it starts on.");
  cls.def("draw_line", [](const PySketch&, py::object, py::object, double, py::object, bool, bool) -> py::object {
        notAvailableYet("Sketch.draw_line"); },
      "start"_a, "to"_a, "reach"_a = 1.0, "toward"_a = py::none(), "suppress"_a = false, "construction"_a = false,
      "A line drawn as by hand: its ends land on what is within reach, it is made level, upright, "
      "parallel, square or tangent if it nearly is, and all of that is added as constraints (see "
      "infer_line). suppress=True: exactly as given, with none.");
  cls.def("draw_tangent_arc", [](const PySketch&, py::object, py::object, double, bool, bool) -> py::object {
        notAvailableYet("Sketch.draw_tangent_arc"); },
      "from_end"_a, "to"_a, "reach"_a = 1.0, "suppress"_a = false, "construction"_a = false,
      "An arc continuing smoothly out of an end of a line or an arc to (x, y): joined and tangent "
      "there.");
  cls.def("draw_point", [](const PySketch&, py::object, double, bool, bool) -> py::object {
        notAvailableYet("Sketch.draw_point"); },
      "at"_a, "reach"_a = 1.0, "suppress"_a = false, "construction"_a = false,
      "A point put down as by hand: within reach of a point, a line's middle or a curve it lands there "
      "and stays there.");
  cls.def("draw_polygon", [](const PySketch&, py::object, py::object, std::int64_t, double, bool, bool) -> py::list {
        notAvailableYet("Sketch.draw_polygon"); },
      "center"_a, "corner"_a, "sides"_a, "reach"_a = 1.0, "suppress"_a = false, "construction"_a = false,
      "A regular polygon drawn as by hand from its centre to a corner (see add_polygon): its lines, "
      "then the circle that holds it.");
  cls.def("draw_slot", [](const PySketch&, py::object, py::object, double, double, bool, bool) -> py::list {
        notAvailableYet("Sketch.draw_slot"); },
      "first"_a, "second"_a, "width"_a, "reach"_a = 1.0, "suppress"_a = false, "construction"_a = false,
      "A slot drawn as by hand between two centres (see add_slot): [line, arc, line, arc, the "
      "construction line between the centres].");
  cls.def("draw_spline", [](const PySketch&, py::object, double, bool, bool) -> py::object {
        notAvailableYet("Sketch.draw_spline"); },
      "points"_a, "reach"_a = 1.0, "suppress"_a = false, "construction"_a = false,
      "A spline through the points, drawn as by hand: each point within reach of something lands on it "
      "and stays there.");
  cls.def("draw_rectangle", [](const PySketch&, py::object, py::object, double, bool, bool) -> py::list {
        notAvailableYet("Sketch.draw_rectangle"); },
      "corner"_a, "opposite"_a, "reach"_a = 1.0, "suppress"_a = false, "construction"_a = false,
      "A rectangle drawn as by hand from one corner to the opposite one: a corner within reach of a "
      "point, a line's middle or a curve lands there and stays there. Its four lines: bottom, right, "
      "top, left.");
  cls.def("draw_circle", [](const PySketch&, py::object, py::object, double, bool, bool) -> py::object {
        notAvailableYet("Sketch.draw_circle"); },
      "center"_a, "through"_a, "reach"_a = 1.0, "suppress"_a = false, "construction"_a = false,
      "A circle drawn as by hand from its centre out to a point of its rim: the centre lands on what "
      "is within reach and stays there, and a point the rim is put on stays on the circle.");
  cls.def("draw_arc", [](const PySketch&, py::object, py::object, py::object, double, bool, bool) -> py::object {
        notAvailableYet("Sketch.draw_arc"); },
      "start"_a, "end"_a, "through"_a, "reach"_a = 1.0, "suppress"_a = false, "construction"_a = false,
      "The arc from start to end that passes through a third point, drawn as by hand: its ends land on "
      "what is within reach and stay there.");
  cls.def("auto_constrain", [](const PySketch&, py::object) -> py::list { notAvailableYet("Sketch.auto_constrain"); },
      "tolerance"_a = py::none(),
      "Adds the constraints the geometry already satisfies within the tolerance (0.001 mm if not "
      "given): ends that meet, ends on curves, level and upright lines, tangent curves, one centre, "
      "parallel and square lines, equal radii — each only if it is not implied already. Returns them. "
      "For an imported or unconstrained sketch.");
  // Only at, value and driven are named here; the picked objects come before them positionally,
  // and their count and kinds decide which dimension dimensionMember makes.
  cls.def("dimension", &dimensionMember,
      "at"_a = py::none(), "value"_a = py::none(), "driven"_a = false,
      "The general dimension: s.dimension(line), s.dimension(p, q, at=(x, y)), s.dimension(line1, "
      "line2, value=30). What is picked and where it is put (at) decide its kind: a line or two points "
      "give a length — or the distance along X with at above or below them, along Y beside them; a "
      "point and a line a distance (a diameter across a construction line); two lines a distance or an "
      "angle (in the corner at is in); a circle its diameter, an arc its radius; a point and a circle "
      "the near side, or the far side with at beyond the centre; three points an angle at the first. "
      "Without value it is given what it measures now.");
  cls.def("project", [](const PySketch&, py::object) -> py::list { notAvailableYet("Sketch.project"); },
      "what"_a,
      "An edge, a vertex, or every edge of a face of a body of the sketch's component — or an entity "
      "of an earlier sketch — as seen on the sketch plane: reference geometry, which follows its "
      "source. Returns the entities made (none for what is projected already).");
  cls.def("intersect", [](const PySketch&, const PyBody&) -> py::list { notAvailableYet("Sketch.intersect"); },
      "body"_a,
      "The outline of where the sketch plane cuts a body, as reference geometry.");
  // Takes only the two corners; unlike the single-shape adders, no construction keyword is bound.
  cls.def("add_rectangle", &addRectangle,
      "corner"_a, "opposite"_a,
      "Four lines round a rectangle with its sides along X and Y, joined and kept level and upright: "
      "[bottom, right, top, left].");
  // center comes first, then one corner; both are required.
  cls.def("add_center_rectangle", &addCenterRectangle,
      "center"_a, "corner"_a,
      "The same about its centre: the four lines, then the centre point and a construction diagonal.");
  // Three required points, with no defaults and no construction keyword.
  cls.def("add_three_point_rectangle", &addThreePointRectangle,
      "first"_a, "second"_a, "third"_a,
      "A rectangle at any angle: one side from first to second, the opposite side through third.");
  cls.def("add_text", [](const PySketch&, const std::string&, double, const std::string&, py::object, double,
      py::object, bool, double) -> py::list {
        notAvailableYet("Sketch.add_text"); },
      "text"_a, "height"_a, "font"_a = "arial", "at"_a = py::none(), "angle"_a = 0.0, "along"_a = py::none(),
      "flipped"_a = false, "spacing"_a = 0.0,
      "Text as the outlines of its letters: lines and three-point splines, held where they are put "
      "(reference geometry) - regions of them are profiles, for emboss and extrude. height is a "
      "capital letter's. font: a TrueType file, or the name of one in the system's font folder. It "
      "begins at `at` and runs at `angle`; or runs along= a line or an arc of this sketch "
      "(flipped=True: from its other end, the letters standing the other way). The design keeps the "
      "outlines, not the font. Returns the entities.");
  // circumscribed defaults to False, so corner is read as a corner of the polygon.
  cls.def("add_polygon", &addPolygon,
      "center"_a, "corner"_a, "sides"_a, "circumscribed"_a = false,
      "A regular polygon: its lines, then the construction circle that holds it. corner is one of its "
      "corners; with circumscribed=True it is the middle of a side (and a second circle, through the "
      "corners, is made too).");
  // overall defaults to False, so first and second are read as the two centres.
  cls.def("add_slot", &addSlot,
      "first"_a, "second"_a, "width"_a, "overall"_a = false,
      "A slot between two centres (overall=True: between its two farthest points): [line, arc, line, "
      "arc, the construction line between the centres].");
  // All four arguments are required and no construction keyword is bound.
  cls.def("add_arc_slot", &addArcSlot,
      "center"_a, "start"_a, "end"_a, "width"_a,
      "A slot bent round a centre, counter-clockwise from start: [outer arc, inner arc, the cap at the "
      "end, the cap at the start].");
  cls.def("move", [](const PySketch&, py::object, py::object) -> void { notAvailableYet("Sketch.move"); },
      "entities"_a, "by"_a,
      "Moved by (dx, dy). What the sketch's constraints hold comes back when it is solved.");
  cls.def("rotate", [](const PySketch&, py::object, py::object, double) -> void { notAvailableYet("Sketch.rotate"); },
      "entities"_a, "about"_a, "angle"_a,
      "Turned counter-clockwise about a point.");
  cls.def("scale", [](const PySketch&, py::object, py::object, double) -> void { notAvailableYet("Sketch.scale"); },
      "entities"_a, "about"_a, "factor"_a,
      "Scale entities about the point `about` by `factor` (their constraints kept where they still "
      "hold).");
  cls.def("copy", [](const PySketch&, py::object, py::object) -> py::list { notAvailableYet("Sketch.copy"); },
      "entities"_a, "by"_a,
      "Copies (dx, dy) away, with the constraints that were among the originals (not their dimensions).");
  cls.def("mirror", [](const PySketch&, py::object, py::object) -> py::list { notAvailableYet("Sketch.mirror"); },
      "entities"_a, "line"_a,
      "Mirror images in a line, each held to its original by symmetry.");
  cls.def("pattern_rectangular", [](const PySketch&, py::object, py::object, std::int64_t, py::object,
      std::int64_t) -> py::list {
        notAvailableYet("Sketch.pattern_rectangular"); },
      "entities"_a, "step"_a, "count"_a, "step2"_a = py::none(), "count2"_a = 1,
      "Copies in rows: count along step (dx, dy) and count2 along step2, the originals being the "
      "first. Copied lines stay parallel to and as long as their originals, circles and arcs the same "
      "radius. The count is fixed once made.");
  cls.def("pattern_circular", [](const PySketch&, py::object, py::object, std::int64_t, py::object) -> py::list {
        notAvailableYet("Sketch.pattern_circular"); },
      "entities"_a, "about"_a, "count"_a, "angle"_a = py::none(),
      "Copies round a point: count in all, evenly round a whole turn, or spread over angle.");
  cls.def("split", [](const PySketch&, py::object, py::object) -> py::list { notAvailableYet("Sketch.split"); },
      "entity"_a, "at"_a,
      "Cut in two at the place on it nearest (x, y): the new piece is returned (none for a circle, "
      "which is opened into an arc).");
  cls.def("trim", [](const PySketch&, py::object, py::object) -> py::list { notAvailableYet("Sketch.trim"); },
      "entity"_a, "pick"_a,
      "The part of it near (x, y) is taken away, back to where it meets other curves; what is left "
      "ends on them. A second piece, if the middle was taken, is returned. A curve that meets nothing "
      "is removed.");
  cls.def("extend", [](const PySketch&, py::object) -> void { notAvailableYet("Sketch.extend"); },
      "end"_a,
      "That end is carried on to the first curve it comes to, and ends on it.");
  cls.def("fillet", [](const PySketch&, py::object, py::object, double) -> PyEntity {
        notAvailableYet("Sketch.fillet"); },
      "first"_a, "second"_a, "radius"_a,
      "The corner of two lines rounded: the arc, tangent to both, with its radius a dimension (see "
      "arc.constraints).");
  cls.def("chamfer", [](const PySketch&, py::object, py::object, double) -> PyEntity {
        notAvailableYet("Sketch.chamfer"); },
      "first"_a, "second"_a, "distance"_a,
      "The corner of two lines cut off that far back along each: the new line. The distances are "
      "dimensions, the second following the first, measured from a construction point kept where the "
      "corner was.");
  cls.def("offset", [](const PySketch&, py::object, double) -> py::list { notAvailableYet("Sketch.offset"); },
      "entities"_a, "distance"_a,
      "Copies of lines, arcs and circles moved sideways: to the left of each as it runs for a positive "
      "distance (into an outline drawn counter-clockwise; toward the centre of an arc or a circle), to "
      "the right for a negative one. Each is held to its original by an offset dimension; the first is "
      "a parameter and the rest follow it.");
  cls.def("offset_distance", [](const PySketch&, py::object, py::object, py::object, py::object) -> PyConstraint {
        notAvailableYet("Sketch.offset_distance"); },
      "curve"_a, "offset"_a, "value"_a = py::none(), "driven"_a = false,
      "Two lines parallel and that far apart, or two circles or arcs about one centre with radii that "
      "differ by that much.");
  // Read-only; dof, fully_constrained and free_entities each go to their own reader function.
  cls.def_property_readonly("dof", &sketchDof,
      "Its degrees of freedom: how many ways the geometry can still move. 0: fully constrained.");
  cls.def_property_readonly("fully_constrained", &sketchFullyConstrained,
      "Whether nothing in the sketch can move any more (no freedom left).");
  cls.def_property_readonly("free_entities", &sketchFreeEntities,
      "The entities that can still move.");
  cls.def("drag", [](const PySketch&, py::object, py::object, py::object) -> bool { notAvailableYet("Sketch.drag"); },
      "what"_a, "to"_a, "grab"_a = py::none(),
      "Drag a point (line.end_point, circle.center_point, a point entity) to (x, y), or an entity by "
      "its body: a line is carried by the way from grab (its middle if not given) to (x, y); a circle "
      "or arc grows or shrinks so that its rim passes through (x, y). The sketch follows with every "
      "constraint and dimension holding. True if it got there; False if it stopped at the limit of "
      "what the constraints allow (or could not move at all).");
  // Read-only, bound to sketchProfiles.
  cls.def_property_readonly("profiles", &sketchProfiles,
      "The closed regions its curves enclose (construction geometry apart), wherever they cross or "
      "meet; a region with islands has them as holes, and each island is a profile of its own.");
  cls.def_property_readonly("chains", &sketchChains,
      "Its curves joined end to end, for paths: [(entities in order, closed), ...]. A chain stops "
      "where more than two ends meet.");
  cls.def_property_readonly("open_ends", &sketchOpenEnds,
      "The ends of curves that meet nothing — where an outline meant to be closed is open: [(point, "
      "distance to the nearest other open end), ...].");
  cls.def_property_readonly("unsolved", &sketchUnsolved,
      "The constraints and dimensions that cannot be met with the values the parameters have now, "
      "farthest off first. Empty when the sketch solves.");
  // Read-only, bound to sketchConstraints; the entity handles give the constraints on one entity
  // instead.
  cls.def_property_readonly("constraints", &sketchConstraints,
      "Its constraints and dimensions, in the order they were made.");
  // No argument names are bound, so scripts pass the two objects positionally.
  cls.def("coincident", &coincidentMember,
      "Two points become one; or a point lies on a line, a circle or an arc's circle. Points: "
      "line.start_point, arc.center_point, a point entity...");
  // second defaults to None, so a single line can be passed alone.
  cls.def("horizontal", &lineOrTwoPointsMember<sketch::ConstraintKind::horizontal>,
      "first"_a, "second"_a = py::none(),
      "A line is level; or two points are at the same height.");
  // The same instantiation pattern with the vertical kind.
  cls.def("vertical", &lineOrTwoPointsMember<sketch::ConstraintKind::vertical>,
      "first"_a, "second"_a = py::none(),
      "A line is upright; or one point is above the other.");
  cls.def("fix", &fixMember,
      "An entity, or one point of one, stays where it is.");
  // value defaults to None and driven to False; these keyword names recur on the dimensions
  // registered after it.
  cls.def("distance", &distanceMember,
      "first"_a, "second"_a, "value"_a = py::none(), "driven"_a = false,
      "A dimension: two points `value` apart; a point `value` from a line; or two parallel lines "
      "`value` apart. The value is an expression (\"width / 2\") or a number in the design's units, "
      "and becomes a parameter (d1, d2, ...). driven=True: a reference dimension that only reads. A "
      "dimension of something the sketch already decides is refused; driven=\"if_redundant\" adds it "
      "as a driven one instead. (The same for every dimension below.)");
  // The same keywords as distance; only the measuring direction differs.
  cls.def("horizontal_distance", &horizontalDistanceMember,
      "first"_a, "second"_a, "value"_a = py::none(), "driven"_a = false,
      "Two points `value` apart along X.");
  cls.def("vertical_distance", &verticalDistanceMember,
      "first"_a, "second"_a, "value"_a = py::none(), "driven"_a = false,
      "Two points `value` apart along Y.");
  // The keyword is of, as for radius and diameter.
  cls.def("length", &lengthMember,
      "of"_a, "value"_a = py::none(), "driven"_a = false,
      "A line's length, or an arc's length along itself.");
  // radius and diameter bind the same keyword names, so a script can switch one for the other
  // without renaming its arguments.
  cls.def("radius", &radiusMember,
      "of"_a, "value"_a = py::none(), "driven"_a = false,
      "A radius dimension on a circle or an arc: value an expression or a number (it becomes a "
      "parameter), driven=True to only measure. Returns the constraint.");
  cls.def("diameter", &diameterMember,
      "of"_a, "value"_a = py::none(), "driven"_a = false,
      "A diameter dimension on a circle or an arc: value an expression or a number (it becomes a "
      "parameter), driven=True to only measure. Returns the constraint.");
  // other_side sits before driven, so a positional call passes it fourth.
  cls.def("angle", &angleMember,
      "first"_a, "second"_a, "value"_a = py::none(), "other_side"_a = false, "driven"_a = false,
      "The angle between two lines, each taken from its start to its end (in the design's angle unit, "
      "up to a half turn). other_side=True: with the first line taken backwards.");
  // corner comes first, before the two points it measures between.
  cls.def("angle_at", &angleAtMember,
      "corner"_a, "first"_a, "second"_a, "value"_a = py::none(), "driven"_a = false,
      "The angle at `corner` between the ways to two other points.");
  // far sits between value and driven, so a positional call passes it fourth.
  cls.def("circle_distance", &circleDistanceMember,
      "point"_a, "circle"_a, "value"_a = py::none(), "far"_a = false, "driven"_a = false,
      "A point `value` from a circle's near side (or, far=True, its far side). From its centre: "
      "distance(point, circle.center_point, value).");
  // The keyword is spelled centre_line.
  cls.def("linear_diameter", &linearDiameterMember,
      "point"_a, "centre_line"_a, "value"_a = py::none(), "driven"_a = false,
      "A point half of `value` from a centre line: the diameter a revolved profile will have there.");
  // This and the next four bind the same template with a different kind; their arguments have no
  // names and go positionally.
  cls.def("parallel", &twoEntitiesMember<sketch::ConstraintKind::parallel>,
      "Two lines run the same way.");
  cls.def("perpendicular", &twoEntitiesMember<sketch::ConstraintKind::perpendicular>,
      "Two lines are square to each other.");
  cls.def("collinear", &twoEntitiesMember<sketch::ConstraintKind::collinear>,
      "Two lines lie on one line.");
  cls.def("concentric", &twoEntitiesMember<sketch::ConstraintKind::concentric>,
      "Two circles or arcs have the same centre.");
  cls.def("equal", &twoEntitiesMember<sketch::ConstraintKind::equal>,
      "Two lines are the same length; or two circles or arcs the same radius.");
  // Bound to tangentMember, so one Python name serves both the curve form and the end form.
  cls.def("tangent", &tangentMember,
      "A line touches a circle, an arc or an ellipse; or two circles or arcs touch. Each stays on the "
      "side it is on. For a spline or an elliptical arc: give the two ends where it meets another "
      "curve (spline.start_point, line.end_point) and they have the same direction there (make the "
      "ends coincident as well).");
  // Bound to smoothMember, which takes only the end form; its arguments have no names.
  cls.def("smooth", &smoothMember,
      "Where a spline meets another curve end to end (give the two ends): the same direction and the "
      "same curvature. Make the ends coincident as well.");
  // point and of are named; of matches the keyword of the length, radius and diameter dimensions.
  cls.def("midpoint", &midpointMember,
      "point"_a, "of"_a,
      "A point is the middle of a line or of an arc.");
  // about, given third, is the line the two points mirror in.
  cls.def("symmetric", &symmetricMember,
      "first"_a, "second"_a, "about"_a,
      "Two points are mirror images of each other in a line.");
  // Read-only, bound to sketchExtent.
  cls.def_property_readonly("extent", &sketchExtent,
      "((x, y) lowest, (x, y) highest), or None for an empty sketch.");
  // Each keyword defaults to None, so a call may change one of the three alone.
  cls.def("place", &placeSketch,
      "origin"_a = py::none(), "angle"_a = py::none(), "flipped"_a = py::none(),
      "Where its coordinate system is on its plane: its origin (x, y) in the plane's own coordinates, "
      "turned by angle, and flipped=True to look at it from the plane's other side. What is not given "
      "stays.");
  // The read-only counterpart of place.
  cls.def_property_readonly("placement", &sketchPlacement,
      "As place() set it: origin, angle, flipped.");
  cls.def_property_readonly("frame", &sketchFrame,
      "Where the sketch's coordinate system is in its component: origin, x, y, normal.");
  // No argument names are bound, so the point is passed positionally.
  cls.def("to_space", &sketchToSpace,
      "A point of the sketch as (x, y, z) in its component.");
  // Equal when both hold the same design reference and the same sketch id; py::is_operator makes a
  // comparison with another type return NotImplemented instead of raising.
  cls.def("__eq__", [](const PySketch& a, const PySketch& b) { return a.ref == b.ref && a.id == b.id; },
      py::is_operator());
  // The hash is the id's value alone; handles equal under __eq__ share that id, so they hash
  // alike, as Python requires.
  cls.def("__hash__", [](const PySketch& s) { return s.id.value; });
  // The repr comes from the shared plainRepr template instantiated for PySketch.
  cls.def("__repr__", &plainRepr<PySketch>);
}


}  // namespace torv::kest::script
