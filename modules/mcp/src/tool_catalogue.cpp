/*
 * Builds the list of tools offered to clients, each entry holding a name, a description and an
 * input JSON Schema. toolCatalogue calls five grouping helpers in a fixed order, and each appends
 * through addTool. The list therefore runs file, exchange, looking, geometry and then changing
 * tools. Small builders (typed, described, oneOf, listOf, bounded) compose property schemas, and
 * objectSchema wraps them with an optional required list. A tool's name here must equal a name in
 * the dispatch table for a call to reach any code.
 */
#include "torv/mcp/tool_catalogue.hpp"

#include <nlohmann/json.hpp>

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

// The bare schema for a property with no description or limits.
Json typed(const char* type) { return Json{{"type", type}}; }
Json described(const char* type, const char* description) {
  return Json{{"type", type}, {"description", description}};
}
// Always a string enum; the choices keep the order given.
Json oneOf(std::initializer_list<const char*> texts) {
  Json list = Json::array();
  for (const char* text : texts) list.push_back(text);
  return Json{{"type", "string"}, {"enum", std::move(list)}};
}
// An array whose items all share one type, as used for point and direction arguments.
Json listOf(const char* itemType) { return Json{{"type", "array"}, {"items", typed(itemType)}}; }
// JSON Schema bounds are inclusive: bounded(64, 4096) admits both 64 and 4096.
Json bounded(int minimum, int maximum) {
  return Json{{"type", "integer"}, {"minimum", minimum}, {"maximum", maximum}};
}

// The same five length units serve export and import tools.
Json lengthUnits() { return oneOf({"mm", "cm", "m", "in", "ft"}); }
// The empty text leaves the choice to what the drawing says.
Json drawingUnits() { return oneOf({"", "mm", "cm", "m", "in", "ft"}); }

// An object with no properties. Because objectSchema omits an empty required list, the result has
// no "required" key.
Json noArguments() { return objectSchema(Json::object(), {}); }

// Tools that open, start or save the whole design.
void addFileTools(Json& tools) {
  addTool(tools, "design_info",
          "The open design: its file, whether it has unsaved changes, its units, how many components, bodies, "
          "features and parameters it has, and the features in error.",
          noArguments());
  addTool(tools, "new_design", "Start a new, empty design, discarding the current one unless it was saved.",
          noArguments());
  // path is the only argument, and it is required.
  addTool(tools, "open_design", "Open a Quorvane design (.kxdesign), replacing the current one.",
          objectSchema(Json{{"path", described("string", "Full path of the file.")}}, {"path"}));
  // The required list is empty, so path may be left out, and the schema then carries no "required"
  // key.
  addTool(tools, "save_design", "Save the design to its file, or to a path (which becomes its file).",
          objectSchema(Json{{"path", described("string", "Where to save. Omit to save to the design's own file.")}},
                       {}));
}

// Tools that write the design to other formats or read files into it.
void addExchangeTools(Json& tools) {
  // Options for every format sit in one flat schema. A client sends only those its chosen
  // extension uses, and only path is required.
  addTool(tools, "export_design",
          "Write the design in another format, chosen by the path's extension: .step / .stp, .igs / .iges, .stl, "
          ".3mf, .png / .jpg (a picture), or .dxf / .dwg (the sketch named by `sketch`, in its own coordinates, true "
          "curves; without `sketch`, the bodies as Dravix 3DSOLIDs, a block per component). STEP keeps the component "
          "structure, names and body and face colours; schema ap203, ap214 (default) or ap242; units mm (default), "
          "cm, m, in or ft; per_component writes one file per component into the folder `path`.",
          objectSchema(
              Json{{"path", typed("string")},
                   {"schema", oneOf({"ap203", "ap214", "ap242"})},
                   {"units", lengthUnits()},
                   {"per_component", typed("boolean")},
                   {"sketch", described("string", "DXF / DWG: the name of the sketch written.")},
                   {"faces", described("boolean", "IGES: trimmed surfaces (type 144) instead of B-rep solids.")},
                   {"per_body", described("boolean", "STL: a file per body into the folder `path`.")},
                   {"ascii", described("boolean", "STL: text instead of binary.")},
                   {"deviation",
                    described("number", "STL: largest distance of a facet from the surface, mm (0: automatic).")},
                   {"angle",
                    described("number", "STL: largest angle between neighbouring facets, degrees (default 20).")}},
              {"path"}));
  // as_new and units are optional; only path is required.
  addTool(tools, "import_stl",
          "Phase 109 - an STL file (binary or ASCII) as a body made of its triangles: a solid when the mesh closes, "
          "else a surface. As a new design replacing the current one (as_new, the default) or into the current "
          "design as a component; units is the file's (STL says none; mm by default).",
          objectSchema(Json{{"path", typed("string")}, {"as_new", typed("boolean")}, {"units", lengthUnits()}},
                       {"path"}));
  // units uses drawingUnits, which also admits the empty text. layers is a list of layer names.
  addTool(tools, "import_dxf",
          "Phase 110a - a drawing's (.dxf, .dwg) lines, arcs, circles, ellipses, polylines, splines and points into "
          "a sketch of the current design: the sketch named by `sketch`, else a new one on the top component's XY "
          "plane named after the file. Its X and Y are the sketch's, blocks come in where they are placed, ends that "
          "meet are made coincident. units is the file's (empty: what the drawing says); layers limits it to those.",
          objectSchema(Json{{"path", typed("string")},
                            {"sketch", typed("string")},
                            {"units", drawingUnits()},
                            {"layers", listOf("string")}},
                       {"path"}));
  // Only path and units are offered; units may be empty as for import_dxf.
  addTool(tools, "import_solids",
          "Phase 110b - a drawing's (.dwg, .dxf) 3DSOLID, SURFACE, BODY and REGION objects as bodies of the current "
          "design's top component; each block holding some a component, placed where each reference places it. "
          "units is the file's (empty: what the drawing says).",
          objectSchema(Json{{"path", typed("string")}, {"units", drawingUnits()}}, {"path"}));
  // No units argument is offered here; the description states the shapes come in as millimetres.
  addTool(tools, "import_step",
          "Phase 107 - a STEP file (.step, .stp) or (Phase 111) an IGES file (.igs, .iges: no assemblies, each solid "
          "a body): as a new design replacing the current one (as_new, the default), or into the current design as "
          "a component placed in its own component. Its assemblies and parts become components and occurrences, its "
          "shapes bodies with their names, body and face colours, in millimetres. Shapes healing cannot mend are "
          "kept and listed as warnings.",
          objectSchema(Json{{"path", described("string", "Full path of the STEP file.")}, {"as_new", typed("boolean")}},
                       {"path"}));
}

// Listings of parameters, features, components and feature types, with set_parameters beside
// list_parameters.
void addLookingTools(Json& tools) {
  addTool(tools, "list_parameters",
          "Every parameter: id, name, kind (user, or model for a feature's value), expression, value, and its error "
          "if it has one.",
          noArguments());
  // values has arbitrary parameter names as keys, so the schema types it as an object without
  // listing properties.
  addTool(tools, "set_parameters",
          "Give parameters new expressions and regenerate. All are applied or none. Returns the new values, the "
          "features recomputed and those in error.",
          objectSchema(Json{{"values", described("object",
                                                 "Parameter name to expression: {\"width\": \"30 mm\", \"count\": 4, "
                                                 "\"depth\": \"width / 2\"}. A bare number is in the design's units.")}},
                       {"values"}));
  // The listing tools take no arguments and report on the whole design.
  addTool(tools, "list_features",
          "The timeline: each feature's id, name, type, component, health (ok, warning, error, suppressed, "
          "rolled_back, not_computed), message, inputs and bodies.",
          noArguments());
  addTool(tools, "list_components",
          "The components with their occurrences (placements) and bodies; each body with its volume, area, centroid "
          "and bounding box.",
          noArguments());
  addTool(tools, "feature_types",
          "The feature types this program has and the inputs each takes (the names run_python's add_feature uses).",
          noArguments());
}

// Tools that find sub-shapes, measure, and compute mass properties.
void addGeometryTools(Json& tools) {
  // Every filter sits flat in one schema for all kinds, and only body and kind are required.
  // surface and curve are plain strings here, because querySubshapes checks them against its own
  // name lists and refuses unknown text.
  addTool(tools, "query_subshapes",
          "Find faces, edges or corners of a body by geometry or by what made them, as persistent names the session "
          "keeps: each is given a handle (s1, s2, ...) that measure and run_command take. Faces: surface (plane, "
          "cylinder, cone, sphere, torus), normal, axis, radius, inward (a hole's wall). Edges: curve (line, circle, "
          "ellipse), direction, radius, length, closed, convexity (convex, concave, smooth), free. Any kind: feature "
          "(the name of the feature that made it) with role (end, side, blend, ...) and key; nearest (only the one "
          "nearest that point). Lengths and points in the design's units.",
          objectSchema(Json{{"body", described("string", "The body's name (or its id).")},
                            {"kind", oneOf({"face", "edge", "vertex"})},
                            {"surface", typed("string")},
                            {"curve", typed("string")},
                            {"normal", listOf("number")},
                            {"axis", listOf("number")},
                            {"direction", listOf("number")},
                            {"nearest", listOf("number")},
                            {"radius", typed("number")},
                            {"length", typed("number")},
                            {"inward", typed("boolean")},
                            {"closed", typed("boolean")},
                            {"free", typed("boolean")},
                            {"convexity", oneOf({"convex", "concave", "smooth"})},
                            {"feature", typed("string")},
                            {"role", typed("string")},
                            {"key", typed("string")}},
                       {"body", "kind"}));
  // a is required and b is optional: one target reports its own measures, while two report
  // distance and angle between them.
  addTool(tools, "measure",
          "Measure one thing, or between two: a handle from query_subshapes, or an origin element (xy, xz, yz, x, y, "
          "z, point) or the name of a work plane, axis or point. One: what it is, its area / length / radius, a point "
          "and a direction. Two: the least distance, the points it is between, the angle when both have a direction. "
          "In the design's units.",
          objectSchema(Json{{"a", typed("string")}, {"b", typed("string")}}, {"a"}));
  // Omitting component measures the whole design.
  addTool(tools, "mass_properties",
          "Volume, area, centre of volume, bounding box and (when every body has a density) mass of a component with "
          "what is placed in it (the whole design if none is named), in the design's units.",
          objectSchema(Json{{"component", described("string", "A component's name; the design's own if omitted.")}},
                       {}));
}

// Tools that change the design or run code, plus picture rendering and history stepping.
void addChangingTools(Json& tools) {
  // The whole command is one required line of text.
  addTool(tools, "run_command",
          "A feature made from one line of text: the feature type's key (as feature_types lists them) and key=value "
          "for its inputs, by the schema's names: values and choices as typed (\"height / 2\", 10, through_all), "
          "flags true / false, objects by name (a sketch, a work feature, or the origin's xy ... point), sub-shapes "
          "by query_subshapes handles (s1,s2), profiles as a sketch's name (every region) or Sketch1#0,Sketch1#2. "
          "name=... names the feature, component=... puts it in that component. Example: extrude profile=Sketch1 "
          "distance=20.",
          objectSchema(Json{{"line", typed("string")}}, {"line"}));
  addTool(tools, "run_python",
          "Run Python with the `quorvane` module; quorvane.design() is the open design. Returns what the code "
          "printed, or its error.",
          objectSchema(Json{{"code", typed("string")}}, {"code"}));
  // Nothing is required. width and height must each lie between 64 and 4096 pixels inclusive.
  addTool(
      tools, "render_image", "A PNG picture of the design, fitted, to see what was made.",
      objectSchema(
          Json{{"view", described("string",
                                  "iso (default), top, bottom, front, back, left, right, swiso, seiso, neiso, nwiso, "
                                  "or where the eye is as \"x,y,z\". Z is up.")},
               {"style", described("string",
                                   "shaded_edges (default), shaded, shaded_hidden_edges (hidden edges dashed), "
                                   "wireframe, wireframe_hidden_dashed or hidden (hidden edges removed).")},
               {"width", bounded(64, 4096)},
               {"height", bounded(64, 4096)},
               {"section", described("string",
                                     "A cut through what is shown, capped, to see inside: xy, xz or yz (what lies "
                                     "where the third axis grows is cut away), @ and a distance from the origin in "
                                     "millimetres, - in front for the other side. Examples: xy@5, -yz@12.5. The "
                                     "design is not changed.")},
               {"analysis", described("string",
                                      "Paint the bodies by an analysis instead of their colours: draft (against +Z, 3 "
                                      "degrees: red has too little), zebra, curvature, min_radius (red bends more "
                                      "tightly than 1 mm). design.render() in run_python takes direction, angle and "
                                      "radius.")},
               {"transparent", described("boolean", "Leave what is behind the model transparent (PNG).")},
               {"save_to", described("string", "Also write the picture to this path (.png, or .jpg / .jpeg).")}},
          {}));
  // Undo and redo take no arguments; what they step over comes from the design's history.
  addTool(tools, "undo", "Undo the last change.", noArguments());
  addTool(tools, "redo", "Redo the change last undone.", noArguments());
}

}  // namespace

// required is added only when non-empty: objectSchema of no properties and no required names gives
// {"type": "object", "properties": {}}.
nlohmann::ordered_json objectSchema(nlohmann::ordered_json properties, const std::vector<std::string>& required) {
  Json schema{{"type", "object"}, {"properties", std::move(properties)}};
  if (!required.empty()) schema["required"] = required;
  return schema;
}

void addTool(nlohmann::ordered_json& tools, const std::string& name, const std::string& description,
             nlohmann::ordered_json inputSchema) {
  // Appended without any duplicate-name check, so the order of calls is the order clients see.
  tools.push_back(Json{{"name", name}, {"description", description}, {"inputSchema", std::move(inputSchema)}});
}

// The order of these calls fixes the order of tools in the list.
nlohmann::ordered_json toolCatalogue() {
  Json tools = Json::array();
  addFileTools(tools);
  addExchangeTools(tools);
  addLookingTools(tools);
  addGeometryTools(tools);
  addChangingTools(tools);
  return tools;
}

}  // namespace torv::kest::headless
