/*
 * Attaches to the Python Design class its members for the assembly as a whole (joints,
 * interference, contact set, exploded views, positions, component patterns, rigid groups, motion
 * links, dragging and placing joints), for drawing views and their annotations, for external
 * components, and for exporting, importing and rendering. Most members bind a free function from
 * the included headers. That function's first parameter receives the Python Design as self, the
 * keyword names listed after it map in order to its remaining parameters, and the string becomes
 * the member's Python docstring. Component's signatures are refreshed only after every member here
 * is bound.
 */
#include <pybind11/stl.h>

#include "assembly_members.hpp"
#include "design_core.hpp"
#include "design_edits.hpp"
#include "drawing_annotations.hpp"
#include "drawing_view_members.hpp"
#include "exchange_members.hpp"
#include "external_checks.hpp"
#include "member_tables.hpp"
#include "torv/script/script_error.hpp"

// Design's members for the assembly as a whole, for drawings of the design
// and for exchange files and pictures, in their order between `save` and
// `__eq__`. Their work arrives with the assembly, drawing and exchange
// services.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

// Adds to the class binding in place. The default values written below are turned into Python
// objects once, when this runs, and each later call that leaves an argument out gets that same
// object.
void defineDesignAssemblyMembers(Class<PyDesign>& cls) {
  // A read-only property: `design.joints` calls designJoints on each read, and assigning to it
  // raises AttributeError because no setter is bound.
  cls.def_property_readonly("joints", &designJoints,
      "Every joint, of every component.");
  // Both flags may be passed by position or keyword. Left out, they arrive as True and False, so a
  // bare `interference()` leaves out threaded pairs and adds no component.
  cls.def("interference", &designInterference,
      "skip_threads"_a = true, "make_bodies"_a = false,
      "Every pair of bodies that share a volume, where they are placed: {what, volume, a, b, "
      "a_occurrence, b_occurrence}. Faces that touch are not interference; a pair both threaded is "
      "left out unless skip_threads=False. make_bodies=True puts the shared volumes in a component "
      "\"Interference\".");
  // Bound with a getter and a setter, so `design.contact_set = value` hands the Python value to
  // setDesignContactSet. Both the None form and the empty-list form of "none" reach that setter as
  // given.
  cls.def_property("contact_set", &designContactSet, &setDesignContactSet,
      "Occurrences that stop when they touch while one of them is dragged (an empty list or None: "
      "none).");
  // Eleven keyword names follow the design. The default `at` is one tuple built here, so every
  // view placed without `at` is centred at (150, 150) on the sheet. `component=None` and the empty
  // `exploded` and `position` strings are passed on unchanged, and addDesignView decides what they
  // select.
  cls.def("add_view", &addDesignView,
      "drawing"_a, "sheet"_a = "Sheet1", "name"_a = "Front", "orientation"_a = "front", "scale"_a = 1.0,
      "at"_a = py::make_tuple(150, 150), "style"_a = "visible_hidden", "tangent"_a = "full",
      "component"_a = py::none(), "exploded"_a = "", "position"_a = "",
      "A base view of this design (or a component of it, an exploded view, a position) on a drawing's "
      "sheet: exact hidden lines, in true size scaled by scale, its middle at (x, y) on the sheet. The "
      "drawing file is saved. Returns the view's name.");
  // Only drawing and parent are required. An empty name is passed on as is, and any naming of the
  // new view happens in projectDesignView.
  cls.def("project_view", &projectDesignView,
      "drawing"_a, "parent"_a, "where"_a = "right", "name"_a = "", "gap"_a = 20.0,
      "A view projected from another (left, right, above, below; above_left ... for isometric), as the "
      "drawing's standard projects (ISO first angle, ASME third), in line with it and at its scale. "
      "The drawing file is saved. Returns the view's name.");
  // Eleven keyword names again. not_sectioned, sectioned and at default to None, so the function
  // receives None rather than an empty list or a point when they are left out. That lets it keep
  // the default rule for bought components and the default placement beside the parent.
  cls.def("section_view", &sectionDesignView,
      "drawing"_a, "parent"_a, "line"_a, "name"_a = "", "label"_a = "", "flip"_a = false,
      "not_sectioned"_a = py::none(), "sectioned"_a = py::none(), "by_material"_a = true, "gap"_a = 20.0,
      "at"_a = py::none(),
      "A section view of a view on the drawing, its cutting line drawn on that view as points (x, y) "
      "on the sheet in mm: two points for a full section, an L for a half (it looks against the second "
      "piece), steps along and across for an offset one, two pieces at more than a right angle for an "
      "aligned one. It looks to the right of the line's first piece (flip=True: the left). Bought (BOM "
      "Purchased) components are not cut unless in sectioned; components in not_sectioned are not "
      "either. Cut faces are hatched by material (by_material=False: one pattern). The line, its "
      "arrows and letters go on the parent, the caption under the section; it goes beside the parent, "
      "gap mm apart (or at=(x, y)); the drawing file is saved. Returns the view's name (\"Section A\" "
      "unless given).");
  // radius and size both default to None. Which one the caller gives selects the circle or the
  // rectangle in detailDesignView. A call that gives neither scale nor at draws the detail at 2.0,
  // to the right of the parent.
  cls.def("detail_view", &detailDesignView,
      "drawing"_a, "parent"_a, "center"_a, "radius"_a = py::none(), "size"_a = py::none(), "scale"_a = 2.0,
      "at"_a = py::none(), "name"_a = "", "label"_a = "",
      "A detail view of a view on the drawing: what lies inside a circle (radius=) or a rectangle "
      "(size=(w, h)) round center=(x, y), all in sheet mm on the parent, at its own scale. Its "
      "boundary and letter go on the parent, its caption (\"A (4 : 1)\"; ASME \"DETAIL A SCALE 4 : "
      "1\") under it; it goes to the right of the parent unless at=(x, y). The drawing is saved. "
      "Returns the view's name (\"Detail A\" unless given).");
  // The two edge points are handed to auxiliaryDesignView as one Python object, and pybind11 does
  // not check their shape. flip, gap and at play the same roles as in section_view.
  cls.def("auxiliary_view", &auxiliaryDesignView,
      "drawing"_a, "parent"_a, "edge"_a, "flip"_a = false, "name"_a = "", "gap"_a = 20.0, "at"_a = py::none(),
      "An auxiliary view: projected square to an edge drawn on a view of the drawing (two points (x, "
      "y) in sheet mm), from the right of the edge as drawn (flip=True: the left), unfolded from the "
      "parent and placed beside it as the drawing's standard projects. The drawing is saved. Returns "
      "the view's name.");
  // Every change argument defaults to None, meaning "keep". For example, `change_view(d, "Front",
  // breaks=[])` clears the breaks and keeps crop, break_outs and scale. `crop=False` is a
  // different value from None and is passed on as one.
  cls.def("change_view", &changeDesignView,
      "drawing"_a, "view"_a, "crop"_a = py::none(), "breaks"_a = py::none(), "break_outs"_a = py::none(),
      "scale"_a = py::none(),
      "A view on the drawing changed in place: crop={center: (x, y), radius: r | size: (w, h)} (False: "
      "none), breaks=[(from, to) or (from, to, gap)] (each a pair of sheet points; [] none), "
      "break_outs=[(outline, depth)] (sheet points, depth into the part below its nearest point), "
      "scale=. Points are in sheet mm on the view as placed. Left out: kept. The drawing is saved.");
  // everything defaults to False, so a bare call recomputes only the views the drawing marks out
  // of date.
  cls.def("update_drawing", &updateDrawingFromDesign,
      "drawing"_a, "everything"_a = false,
      "This design's views on the drawing computed again from it as it is now (saved or not): those "
      "out of date, or every one. The drawing is saved when a view changed. Returns {updated: [names], "
      "left: [], failed: [(name, why)]}.");
  // Takes only the drawing and a view name. The dimensions added are those the design already has,
  // so a view that shows no sketch dimension or extrusion distance square to its line of sight
  // gets none.
  cls.def("retrieve_dimensions", &retrieveDimensionsOn,
      "drawing"_a, "view"_a,
      "The design's sketch dimensions and extrusion distances that the view shows true (square to its "
      "line of sight, both ends drawn) put on it as dimensions linked to the model; those on it "
      "already are left. The drawing is saved. Returns their ids.");
  cls.def("set_model_dimension", [](const PyDesign&, const std::string&, std::int64_t, const std::string&) -> void {
        notAvailableYet("Design.set_model_dimension"); },
      "drawing"_a, "id"_a, "value"_a,
      "The model value behind a dimension retrieved from it set to value (an expression, as typed): "
      "the sketch dimension or the feature's input. Update the drawing afterwards to see it.");
  // From here through fill_title_blocks, each member takes the drawing first. All but
  // fill_title_blocks take the view's name second.
  cls.def("add_hole_note", &addHoleNoteOn,
      "drawing"_a, "view"_a, "on_hole"_a, "text_at"_a,
      "A note on a hole of a view, its leader from the hole's rim at on_hole to the text at text_at "
      "(sheet mm): what the Hole feature is (%%c8.5 THRU, M10-6H DEEP 20 with its tap drill, CBORE / "
      "CSK) and how many like it the view shows (4X). It follows the view and the design. The drawing "
      "is saved. Returns its id.");
  // datum and at are both sheet points in millimetres. datum picks the corner the X and Y columns
  // are measured from, and at places the table's top-left corner.
  cls.def("add_hole_table", &addHoleTableOn,
      "drawing"_a, "view"_a, "datum"_a, "at"_a,
      "A hole table of a view: every hole it shows, tagged A1, A2, ... (a letter for each Hole "
      "feature) beside it, its X and Y from the corner at datum, and its size; the table's top left at "
      "at (sheet mm). It follows the view and the design. The drawing is saved. Returns its id.");
  // columns=None hands the choice of columns to addPartsListOn, which the docstring gives as item,
  // part_number, name, material and quantity. An empty sort_by is passed through as given.
  // renumber and descending both default to False.
  cls.def("add_parts_list", &addPartsListOn,
      "drawing"_a, "view"_a, "at"_a, "structure"_a = "structured", "columns"_a = py::none(), "sort_by"_a = "",
      "descending"_a = false, "renumber"_a = false,
      "A parts list (the platform's TABLE) of the bill of materials of the view's component, its top "
      "left at at (sheet mm): structured or parts_only; columns by key (item, name, part_number, "
      "description, material, quantity, mass, or a custom property; default item, part_number, name, "
      "material, quantity); sort_by one of them; renumber=True numbers 1, 2, 3 in the order shown. It "
      "is made again at every update. The drawing is saved. Returns its id.");
  // on and at are sheet points. on must fall on a part's curve for the balloon to find its item
  // number in the view's parts list.
  cls.def("add_balloon", &addBalloonOn,
      "drawing"_a, "view"_a, "on"_a, "at"_a,
      "A balloon on the part whose curve is at on, its circle at at (sheet mm), showing its item "
      "number in the view's parts list. The drawing is saved. Returns its id.");
  // Needs no position from the caller; autoBalloonOn sets each balloon round the view itself.
  cls.def("auto_balloon", &autoBalloonOn,
      "drawing"_a, "view"_a,
      "A balloon on every part of the view's parts list that the view shows and that has none, set "
      "round the view. The drawing is saved. Returns their ids.");
  // author defaults to an empty string and fills DRAWN only where nothing was typed, so leaving it
  // out changes no author field.
  cls.def("fill_title_blocks", &fillTitleBlocksOf,
      "drawing"_a, "author"_a = "",
      "The title blocks of the sheets that show this design filled from it: title, drawing number, "
      "material, mass, scale, sheet n / N, the date (when none yet), revision; author for DRAWN when "
      "none was typed. Fields typed with set_title_field are kept. Updates fill them too. The drawing "
      "is saved.");
  cls.def_property_readonly("exploded_views", &designExplodedViews,
      "Its exploded views, each a dict: id, name and its steps (occurrences and moves, in the design's "
      "units).");
  // trail defaults to True. move is three numbers in the coordinates of the occurrence's parent
  // component, not the design's.
  cls.def("explode", &addExplodeStep,
      "view"_a, "occurrence"_a, "move"_a, "trail"_a = true,
      "One more step of an exploded view: the occurrence moved by (x, y, z), in the coordinates of the "
      "component it is placed in.");
  // view and step convert to signed 64-bit integers. A Python int outside that range fails
  // conversion with TypeError before removeExplodeStep runs.
  cls.def("remove_explode_step", &removeExplodeStep,
      "view"_a, "step"_a,
      "The step by its place, from 0.");
  cls.def("remove_exploded_view", &removeExplodedView,
      "id"_a,
      "Delete the exploded view `id` (one undo step).");
  // exploded defaults to 0, the same default render uses. The sixteen numbers come back in row
  // order, the layout placementArg reads.
  cls.def("shown_transform", &shownTransform,
      "occurrence"_a, "exploded"_a = 0,
      "Where an occurrence's first place is in the design, as an exploded view shows it (sixteen "
      "numbers, rows first).");
  cls.def("explode_trails", &explodeTrails,
      "exploded"_a,
      "The trails of an exploded view: (from, to) a line, in the design's coordinates.");
  cls.def_property_readonly("positions", &designPositions,
      "Its positional representations, each a dict: id, name and the joint motions it holds.");
  cls.def("apply_position", &appliedPosition,
      "id"_a,
      "Puts a position in place: its joints move there (a motion that was free stays free). Returns "
      "what moved.");
  cls.def("remove_position", &removePosition,
      "id"_a,
      "Delete the positional representation `id` (one undo step).");
  cls.def_property_readonly("component_patterns", &designComponentPatterns,
      "Its component patterns, each a dict: id, name, kind, the occurrences repeated and its settings.");
  // id converts to an unsigned 64-bit integer, unlike the signed ids of the other removals, so
  // pybind11 refuses a negative id with TypeError. key is handed on as a Python object.
  // skipped=False puts the instance back.
  cls.def("skip_pattern_instance", &skipPatternInstance,
      "id"_a, "key"_a, "skipped"_a = true,
      "Leave an instance of a component pattern out by its place (1, 2, ...), or put it back.");
  cls.def("remove_component_pattern", &removeComponentPattern,
      "id"_a,
      "Delete the component pattern `id` and the instances it placed (one undo step).");
  cls.def_property_readonly("rigid_groups", &designRigidGroups,
      "Its rigid groups, each a dict: id, name and the occurrences held together.");
  cls.def("remove_rigid_group", &removeRigidGroup,
      "id"_a,
      "Delete the rigid group `id`: its occurrences move freely again (one undo step).");
  cls.def_property_readonly("motion_links", &designMotionLinks,
      "Its motion links, each a dict: id, name, the two joints and their motions, and the ratio.");
  cls.def("remove_motion_link", &removeMotionLink,
      "id"_a,
      "Delete the motion link `id` (one undo step).");
  // grabbed and to are Python points read by draggedOccurrence. steps is a signed integer
  // defaulting to 8. The result dict always carries moved, reached, missed_by and why, per the
  // docstring.
  cls.def("drag", &draggedOccurrence,
      "occurrence"_a, "grabbed"_a, "to"_a, "steps"_a = 8,
      "Drag an occurrence by a point of it (where it is now, in its parent's coordinates) toward "
      "another: what its joints let move follows, within their limits. {moved, reached, missed_by, "
      "why}.");
  // outward defaults to True. False switches to the simultaneous, least-change solve.
  cls.def("place_joints", &placedJoints,
      "outward"_a = true,
      "Put every joint's components where it says (done after every change anyway): {moved: "
      "occurrences, failed: [(joint, why)]}. outward=False: solve all the joints at once from where "
      "things are now (the least change).");
  // Neither this member nor update_externals takes any argument beyond the design.
  // update_externals is documented to act on what check_externals found out of date.
  cls.def("check_externals", &checkExternals,
      "Look at each placed file's state again: changed since (out_of_date), or gone. One dict per "
      "external component.");
  cls.def("update_externals", &updateExternals,
      "Update every placed file that is out of date (after check_externals); how many.");
  // search_paths=None passes None on. The stored path and the design's folder are tried before any
  // search path either way.
  cls.def("resolve_externals", &resolveExternals,
      "search_paths"_a = py::none(),
      "Look for the external components' files again: the stored path, this design's folder, then "
      "`search_paths`. One dict per external component: component, resolved, found, by (\"stored "
      "path\", \"parent folder\", \"search path\", \"not found\"), note.");
  // Only the extension picks the writer. The settings the dedicated writers below expose (units,
  // schema, deviation, binary) stay at their defaults here.
  cls.def("export", &exportByExtension,
      "path"_a,
      "Write the design by the file name's extension, with the default settings: STEP (.step, .stp) or "
      "IGES (.igs, .iges), returning the bodies written; STL (.stl) or 3MF (.3mf), returning the "
      "triangles written; a drawing of solids (.dwg, .dxf), returning the solids and surfaces written; "
      "or a picture (.png, .jpg, .jpeg; see render()), returning 0.");
  cls.def("export_face_dxf", &exportFaceDxfFile,
      "face"_a, "path"_a, "units"_a = "mm",
      "Write a flat face's outline as a drawing (.dxf, or .dwg by the name) for laser or waterjet "
      "cutting: seen from outside the body, its lowest corner at the origin, lines, arcs and circles "
      "true, in the unit asked. Returns {entities, approximated, warnings}.");
  // deviation=0.0 lets the writer size it per body at a thousandth of the body's size; for
  // example, a body 200 mm across gets facets within 0.2 mm. angle is in degrees and defaults to
  // 20.0.
  cls.def("export_stl", &exportStlFiles,
      "path"_a, "binary"_a = true, "scope"_a = "whole", "deviation"_a = 0.0, "angle"_a = 20.0, "units"_a = "mm",
      "Write the design as STL: scope \"whole\" (one file, everything where it is placed), \"body\" (a "
      "file per body into the folder `path`) or \"component\" (a file per component); deviation the "
      "largest distance of a facet from the surface in mm (0: a thousandth of each body's size), angle "
      "the largest between neighbouring facets in degrees; units mm, cm, m, in or ft. Returns "
      "{triangles, bodies, files}.");
  // Takes the same deviation, angle and units defaults as export_stl, but has no scope. Each part
  // placed more than once is still written a single time.
  cls.def("export_3mf", &export3mfFile,
      "path"_a, "deviation"_a = 0.0, "angle"_a = 20.0, "units"_a = "mm",
      "Phase 109b - write the design as 3MF: an object a body with its colour, a component an object "
      "of what it holds where it is placed (a part placed twice is written once); deviation in mm (0: "
      "automatic), angle in degrees, units mm, cm, m, in or ft. Returns {triangles, bodies}.");
  // Has the same scope, deviation and angle defaults as export_stl. With matching arguments it
  // gives the count export_stl would report, without writing a file.
  cls.def("triangle_count", &stlTriangles,
      "scope"_a = "whole", "deviation"_a = 0.0, "angle"_a = 20.0,
      "How many triangles export_stl would write with these settings, without writing anything.");
  cls.def("export_solids", &exportSolidsFile,
      "path"_a, "units"_a = "mm",
      "Write the bodies as native 3D solid objects of DWG/DXF (.dwg, or .dxf by the name), editable in "
      "Skelmar and other DWG programs: each body a 3DSOLID (a surface body a SURFACE), each component "
      "a block and each placing of it a block reference, the top component's bodies in model space, "
      "colours as shown, in the unit asked. Returns {solids, surfaces, blocks, references, warnings}.");
  // py::kw_only() makes into and units keyword-only. `import_solids(p, comp)` raises TypeError,
  // while `import_solids(p, into=comp)` binds. An empty units string means the unit the drawing
  // records.
  cls.def("import_solids", &importSolidsInto,
      "path"_a, py::kw_only(), "into"_a = py::none(), "units"_a = "",
      "A drawing's (.dwg, .dxf) 3DSOLID, SURFACE, BODY and REGION objects as bodies of `into` (the "
      "design's own component if none); each block holding some a component placed where each "
      "reference places it. units is the file's (empty: what the drawing says). One undo step. Returns "
      "{solids, surfaces, regions, components, occurrences, skipped, unreadable, units, warnings}.");
  // Also keyword-only after path. units defaults to "mm" here, because an STL file records no
  // unit, while import_solids defaults to the empty string.
  cls.def("import_stl", &importStlInto,
      "path"_a, py::kw_only(), "into"_a = py::none(), "units"_a = "mm",
      "An STL file into this design: a component named after the file, placed in `into` (the design's "
      "own if none), holding a body made of the mesh's triangles - a solid when it closes, else a "
      "surface. units is the file's (STL says none). One undo step. Returns {component, body, "
      "triangles, solid, warnings}.");
  // Defaults write one AP214 file in millimetres. per_component=True changes path from a file name
  // to a folder.
  cls.def("export_step", &exportStepFile,
      "path"_a, "schema"_a = "ap214", "units"_a = "mm", "per_component"_a = false,
      "Write the design as STEP: every body with its name and colour (faces' own colours too), in its "
      "component structure; schema ap203, ap214 or ap242; the file's length unit (mm, cm, m, in, ft); "
      "per_component=True writes one file per component into the folder `path`. Returns {bodies, "
      "assemblies, colored_faces, files}.");
  // brep=True by default, so solids are written as B-rep objects unless the caller asks for
  // trimmed surfaces.
  cls.def("export_iges", &exportIgesFile,
      "path"_a, "units"_a = "mm", "brep"_a = true,
      "Write the design as IGES 5.3 (.igs, .iges): every body where it is placed, with its name and "
      "colour; brep=True writes solids as B-rep objects (type 186), False as their trimmed surfaces "
      "(type 144) for older systems; units mm, cm, m, in or ft. Returns {bodies, colored_faces}.");
  // into and heal are keyword-only. heal=True stitches closing faces into solids; with heal=False,
  // the faces are not stitched.
  cls.def("import_iges", &importIgesInto,
      "path"_a, py::kw_only(), "into"_a = py::none(), "heal"_a = true,
      "An IGES file into this design as a new component placed in `into` (the design's own if none), "
      "in one undo step: each solid a body, faces that close stitched into solids when healing. "
      "Returns {component, bodies, solids, warnings}.");
  // Same keyword-only into and heal as import_iges. A shape healing cannot mend is kept and
  // reported in warnings, so the import does not fail on it.
  cls.def("import_step", &importStepInto,
      "path"_a, py::kw_only(), "into"_a = py::none(), "heal"_a = true,
      "A STEP file into this design as a new component placed in `into` (a component; the design's own "
      "if none), in one undo step: the file's parts and assemblies as components and occurrences, its "
      "shapes as bodies with their names and colours. A shape healing cannot mend is kept, with a "
      "warning. Returns {component, components, occurrences, bodies, colored_faces, warnings}.");
  // Thirteen parameters, all but path with defaults. The default picture is 1200 by 800 pixels.
  // section, direction, angle and radius default to None and are needed only for a section cut or
  // the matching analysis. quality only affects .jpg and .jpeg, and transparent only affects PNG.
  cls.def("render", &renderPicture,
      "path"_a, "view"_a = "iso", "style"_a = "shaded_edges", "width"_a = 1200, "height"_a = 800,
      "section"_a = py::none(), "analysis"_a = "none", "direction"_a = py::none(), "angle"_a = py::none(),
      "radius"_a = py::none(), "exploded"_a = 0, "transparent"_a = false, "quality"_a = 90,
      "Write a picture of the design (PNG, or JPEG for .jpg / .jpeg at quality 1-100), fitted; "
      "transparent=True leaves what is behind the model transparent (PNG only). exploded: an exploded "
      "view's id, shown with its trails. view: iso, top, bottom, front, back, left, right, swiso, "
      "seiso, neiso, nwiso or \"x,y,z\"; style: shaded_edges, shaded, shaded_hidden_edges, wireframe, "
      "wireframe_hidden_dashed, hidden. section: a cut through what is shown, capped - \"xy\", \"xz\" "
      "or \"yz\" (what is above, behind... where the third axis grows is cut away), \"@distance\" from "
      "the origin, \"-\" in front for the other side (\"-yz@10\"), or ((x, y, z) of a point, (x, y, z) "
      "of the normal, towards what is cut away). analysis: \"draft\" (direction=the pull, angle=the "
      "least draft: green and blue have it, red has not), \"zebra\", \"curvature\", \"min_radius\" "
      "(radius=: red bends more tightly). Neither changes the design.");
  // Component's members that name Sketch and Design can name them now.
  resetComponentSignatures();
}

}  // namespace torv::kest::script
