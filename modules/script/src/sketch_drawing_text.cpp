#include "conversions.hpp"
#include "edit_step.hpp"
#include "sketch_edits.hpp"
#include "torv/core/error.hpp"
#include "torv/sketch/font.hpp"
#include "torv/sketch/text.hpp"

// Text as the outlines of its letters. The font file is read before the
// edit step and lives only for the call: the design keeps the outlines.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

sketch::Font textFontNamed(const std::string& font) {
  const auto path = sketch::findFont(font);
  if (!path)
    raiseScriptError("There is no font " + core::quoted(font) +
                     ": give a TrueType file (.ttf), or the name of one in the system's font folder (" +
                     core::quoted("arial") + ").");
  return script::valueOf(sketch::Font::load(*path));
}

// Where the text runs: along a line or an arc of this sketch, or from a
// point at an angle when nothing is given to run along.
void placeText(const PySketch& s, const py::object& at, double angle, const py::object& along,
               sketch::TextOptions& options) {
  const auto& design = designOf(s.ref);
  if (along.is_none()) {
    if (!at.is_none()) options.at = pointArg(design, at, "Where the text begins");
    const auto* unit = design.settings.units.angle;
    options.angle = unit ? unit->toBase(angle) : angle;
    return;
  }
  if (!py::isinstance<PyEntity>(along))
    raiseScriptError("along is a line or an arc of this sketch, not " + py::repr(along).cast<std::string>() + ".");
  const auto& entity = along.cast<const PyEntity&>();
  if (entity.ref != s.ref || entity.sketch != s.id)
    raiseScriptError("along is a line or an arc of this sketch: this one is of another.");
  options.along = entity.entity().geometry;
}

}  // namespace

py::list addTextMember(const PySketch& s, const std::string& text, double height, const std::string& font,
                       const py::object& at, double angle, const py::object& along, bool flipped, double spacing) {
  const auto& design = designOf(s.ref);
  const auto letters = textFontNamed(font);
  sketch::TextOptions options;
  options.height = height * lengthFactor(design);
  options.spacing = spacing * lengthFactor(design);
  options.flipped = flipped;
  placeText(s, at, angle, along, options);
  (void)s.sketch();
  const auto made = edited(s.ref, "Text", [&](model::Design& edit) {
    return applied(edit, s.id, [&](sketch::Sketch& sketch) -> core::Result<sketch::Made> {
      auto ids = sketch::addText(sketch, letters, text, options);
      if (core::isError(ids)) return core::errorOf(ids);
      return sketch::Made{.entities = std::get<0>(ids), .constraints = {}};
    });
  });
  return entityList(s, made.entities);
}

}  // namespace torv::kest::script
