/*
 * Writes a design to files and pictures for scripts. A file name's lower-cased extension picks an
 * exporter with its default options, while the per-format members build options from their
 * arguments and return the exporter's report as a dict. Picture rendering parses view, style,
 * section and analysis words, multiplies lengths given in the design's length units by its length
 * factor, and passes directions through unscaled. Every core result goes through valueOf, which
 * turns a core failure into a script error.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <vector>

#include <pybind11/stl.h>

#include "conversions.hpp"
#include "exchange_members.hpp"
#include "member_tables.hpp"
#include "parameter_kind_and_folders.hpp"
#include "path_text.hpp"
#include "stl_export_options.hpp"
#include "torv/core/error.hpp"
#include "torv/interop/mesh_export.hpp"
#include "torv/interop/step_export.hpp"
#include "torv/interop/threemf_export.hpp"
#include "torv/script/script_error.hpp"
#include "torv/view/analysis_colouring.hpp"
#include "torv/view/picture.hpp"
#include "torv/view/picture_names.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Each path becomes generic text, in the order the exporter listed them; no paths give an empty
// list.
py::list pathTexts(const std::vector<std::filesystem::path>& paths) {
  py::list out;
  for (const auto& path : paths) out.append(genericPathText(path));
  return out;
}

// The file name's last extension in lower case; a leading dot of the name
// does not count.
std::string lowerExtension(const std::filesystem::path& path) {
  // Only the file name is read, so a dot in a directory name never counts; "Part.STEP" gives
  // ".STEP".
  const auto text = path.filename().extension().u8string();
  std::string extension(text.begin(), text.end());
  // Lower-cases ASCII letters only and leaves other bytes, such as UTF-8 sequences, untouched,
  // with no dependence on the locale: ".STEP" becomes ".step".
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return extension;
}

// none marks an extension that matches no row.
enum class Written { picture, stl, threemf, iges, drawing, step, none };

Written formatOf(const std::string& extension) {
  struct Row {
    const char* extension;
    Written format;
  };
  // Matching is exact, so the extension must already be lower-case; several spellings share a
  // format, such as ".stp" and ".step".
  static const Row rows[] = {{".png", Written::picture}, {".stl", Written::stl},      {".3mf", Written::threemf},
                             {".igs", Written::iges},    {".iges", Written::iges},    {".dwg", Written::drawing},
                             {".dxf", Written::drawing}, {".jpg", Written::picture},  {".jpeg", Written::picture},
                             {".step", Written::step},   {".stp", Written::step}};
  for (const auto& row : rows)
    if (extension == row.extension) return row.format;
  return Written::none;
}

// The words are compared as given, so "AP214" is refused.
interop::StepSchema schemaArg(const std::string& word) {
  if (word == "ap203") return interop::StepSchema::ap203;
  if (word == "ap214") return interop::StepSchema::ap214;
  if (word == "ap242") return interop::StepSchema::ap242;
  raiseScriptError(core::quoted(word) + " is not a STEP schema: ap203, ap214 or ap242.");
}

py::dict stepDict(const interop::StepExportReport& report) {
  py::dict out;
  out["bodies"] = report.bodies;
  out["assemblies"] = report.assemblies;
  out["colored_faces"] = report.colored_faces;
  out["files"] = pathTexts(report.files);
  return out;
}

// A size or quality far outside 32 bits stays outside the bounds the
// picture checks, instead of wrapping round into them.
std::int32_t clampedInt(std::int64_t value) {
  // For example 5000000000 becomes 2147483647 and -5000000000 becomes -2147483648.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// A section is either a named section word, whose point is scaled by the design's length factor,
// or a two-item sequence of point and normal. Only the point is scaled: with a factor of 10, a
// point of (0, 0, 5) becomes (0, 0, 50), while the normal stays a direction. The sequence form
// always caps the cut with a fixed colour.
view::Section sectionArg(const model::Design& design, const py::object& value) {
  const double u = lengthFactor(design);
  if (py::isinstance<py::str>(value)) {
    auto section = script::valueOf(view::sectionNamed(value.cast<std::string>()));
    section.point = {section.point.x * u, section.point.y * u, section.point.z * u};
    return section;
  }
  // A string is handled above because it is also a sequence, so "xy" would pass the size check.
  // PySequence_Size can fail and leave a Python error set, and it is cleared so it does not linger
  // beside the script error.
  if (!PySequence_Check(value.ptr()) || PySequence_Size(value.ptr()) != 2) {
    if (PyErr_Occurred()) PyErr_Clear();
    raiseScriptError("A section is a word (\"xy@5\") or (a point of its plane, its normal).");
  }
  const auto items = py::reinterpret_borrow<py::sequence>(value);
  const auto point = vectorArg(items[0], "A point of the section's plane");
  const auto normal = vectorArg(items[1], "The section's normal");
  // A normal of length 1e-12 or less gives no plane direction.
  if (std::hypot(normal[0], normal[1], normal[2]) <= 1e-12) raiseScriptError("The section's normal has no direction.");
  view::Section section;
  section.point = {point[0] * u, point[1] * u, point[2] * u};
  section.normal = {normal[0], normal[1], normal[2]};
  section.capped = true;
  section.capColor = 0xC8553D;
  return section;
}

}  // namespace

// Returns a count that depends on the format: triangles for .stl and .3mf, bodies for IGES and
// STEP, and 0 for pictures. An unknown extension is refused before the design is looked up.
std::int64_t exportByExtension(const PyDesign& d, const std::string& text) {
  const auto path = pathFromText(text);
  const auto extension = lowerExtension(path);
  const auto format = formatOf(extension);
  if (format == Written::none)
    raiseScriptError("A design is exported as .step, .stp, .igs, .iges, .stl, .3mf, .dwg, .dxf, or .png / .jpg (a "
                     "picture): name the file so.");
  const auto& design = designOf(d.ref);
  switch (format) {
    case Written::picture:
      (void)script::valueOf(view::writeImage(design, path, view::ImageOptions{}));
      return 0;
    case Written::stl:
      return static_cast<std::int64_t>(
          script::valueOf(interop::exportStl(design, path, interop::StlExportOptions{})).triangles);
    case Written::threemf:
      return static_cast<std::int64_t>(
          script::valueOf(interop::export3mf(design, path, interop::MeshOptions{})).triangles);
    case Written::iges:
      return script::valueOf(interop::exportIges(design, path, interop::IgesExportOptions{})).bodies;
    case Written::drawing:
      // .dwg and .dxf are recognised so they get this message instead of the unknown-extension
      // one.
      notAvailableYet(("Design.export to " + extension).c_str());
    case Written::step:
    case Written::none:
      break;
  }
  // STEP is reached by breaking out of the switch and uses the exporter's default options.
  return script::valueOf(interop::exportStep(design, path, interop::StepExportOptions{})).bodies;
}

py::dict exportStepFile(const PyDesign& d, const std::string& path, const std::string& schema,
                        const std::string& units, bool perComponent) {
  interop::StepExportOptions options;
  // An unknown schema word is refused before any file is written.
  options.schema = schemaArg(schema);
  options.unit = units;
  options.per_component = perComponent;
  return stepDict(script::valueOf(interop::exportStep(designOf(d.ref), pathFromText(path), options)));
}

py::dict exportIgesFile(const PyDesign& d, const std::string& path, const std::string& units, bool brep) {
  interop::IgesExportOptions options;
  options.unit = units;
  options.brep = brep;
  const auto report = script::valueOf(interop::exportIges(designOf(d.ref), pathFromText(path), options));
  py::dict out;
  out["bodies"] = report.bodies;
  out["colored_faces"] = report.colored_faces;
  return out;
}

py::dict exportStlFiles(const PyDesign& d, const std::string& path, bool binary, const std::string& scope,
                        double deviation, double angle, const std::string& units) {
  // Checking and converting the STL arguments is shared with stlTriangles through
  // stlExportOptionsFrom.
  const auto options = stlExportOptionsFrom(binary, scope, deviation, angle, units);
  const auto report = script::valueOf(interop::exportStl(designOf(d.ref), pathFromText(path), options));
  py::dict out;
  out["triangles"] = report.triangles;
  out["bodies"] = report.bodies;
  out["files"] = pathTexts(report.files);
  return out;
}

std::int64_t stlTriangles(const PyDesign& d, const std::string& scope, double deviation, double angle) {
  // Counts without writing a file; binary output and "mm" are fixed, so only scope, deviation and
  // angle vary.
  const auto options = stlExportOptionsFrom(true, scope, deviation, angle, "mm");
  return static_cast<std::int64_t>(script::valueOf(interop::stlTriangleCount(designOf(d.ref), options)));
}

py::dict export3mfFile(const PyDesign& d, const std::string& path, double deviation, double angle,
                       const std::string& units) {
  interop::MeshOptions options;
  options.deviation = deviation;
  options.angle = angle;
  options.unit = units;
  const auto report = script::valueOf(interop::export3mf(designOf(d.ref), pathFromText(path), options));
  py::dict out;
  out["triangles"] = report.triangles;
  out["bodies"] = report.bodies;
  return out;
}

py::dict exportSolidsFile(const PyDesign&, const std::string&, const std::string&) {
  notAvailableYet("Design.export_solids");
}

py::dict exportFaceDxfFile(const PyDesign&, const py::object& face, const std::string&, const std::string&) {
  // The face's type is checked first, so a wrong value gets its own message before the member is
  // refused.
  if (!py::isinstance<PyName>(face))
    raiseScriptError("face is a face of a body (a name), not " + py::repr(face).cast<std::string>() + ".");
  notAvailableYet("Design.export_face_dxf");
}

void renderPicture(const PyDesign& d, const std::string& path, const std::string& viewText, const std::string& style,
                   std::int64_t width, std::int64_t height, const py::object& section, const std::string& analysisWord,
                   const py::object& direction, const py::object& angle, const py::object& radius,
                   std::uint64_t exploded, bool transparent, std::int64_t quality) {
  const auto& design = designOf(d.ref);
  view::ImageOptions options;
  options.transparent = transparent;
  options.quality = clampedInt(quality);
  // Zero means no exploded view; any other id must name one of the design's exploded views.
  if (exploded != 0) {
    if (!design.explodedView(exploded)) raiseScriptError("There is no such exploded view.");
    options.scene.explodedView = exploded;
  }
  options.view = viewText;
  options.style = script::valueOf(view::styleNamed(style));
  options.width = clampedInt(width);
  options.height = clampedInt(height);
  if (!section.is_none()) options.scene.section = sectionArg(design, section);
  auto& analysis = options.scene.analysis;
  analysis.kind = script::valueOf(view::analysisNamed(analysisWord));
  if (!direction.is_none()) {
    const auto pull = vectorArg(direction, "A direction");
    analysis.direction = {pull[0], pull[1], pull[2]};
  }
  if (!angle.is_none()) {
    // An angle is converted from the design's angle unit when one is set, and taken as given
    // otherwise.
    const auto* unit = design.settings.units.angle;
    const double given = angle.cast<double>();
    analysis.angle = unit ? unit->toBase(given) : given;
  }
  // The radius is a length, scaled like section points; the direction above is not.
  if (!radius.is_none()) analysis.radius = radius.cast<double>() * lengthFactor(design);
  (void)script::valueOf(view::writeImage(design, pathFromText(path), options));
}

}  // namespace torv::kest::script
