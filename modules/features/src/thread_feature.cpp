// The thread feature and the thread marks of threaded shafts and tapped
// holes. The compute only checks; marks are drawn from the stored inputs
// whenever the design is asked for its cosmetics.

#include "torv/features/thread_feature.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "sweep_common.hpp"
#include "thread_fit.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/naming.hpp"

namespace torv::kest::features {
namespace {

using model::FeatureInput;
using model::RegenContext;

// A face shorter than this along its axis is no cylinder to thread.
constexpr double kNoExtent = 1e-9;
// A length this far past the face's end still fits it (mm).
constexpr double kLengthSlack = 1e-7;
// A hole wall is tapped when its diameter is the tap drill within this (mm).
constexpr double kTapDrillMatch = 1e-6;
// The kind written into every mark that threadMark makes.
constexpr std::int32_t kThreadMarkKind = 0;

// "auto" comes first, then each non-tapered row in table order, so NPT sizes cannot be chosen for
// a thread feature.
std::vector<model::InputOption> sizeOptions() {
  std::vector<model::InputOption> options{{"auto", "By the face's size"}};
  for (const ThreadSize& row : threadTable())
    if (!row.tapered) options.push_back({row.key, row.name});
  return options;
}

// The keys "face", "size", "length", "flipped" and "left_hand" are read back by both computeThread
// and threadMarks, so renaming one means changing both.
std::vector<FeatureInput> threadInputs() {
  return {
      model::subshapeInput("face", "Face", {model::SubshapeKind::face})
          .withHelp("The cylindrical face that is threaded: a shaft's outside, or a hole's wall."),
      model::choiceInput("size", "Size", sizeOptions(), "auto")
          .withHelp("By the face's size: the first thread of the tables the face is the right size for - on a shaft "
                    "its major diameter, in a hole its tap drill. Or one chosen: a size the face is not right for is "
                    "kept, with a warning."),
      model::valueInput("length", "Length", params::kLength, "")
          .asOptional()
          .withHelp("How far the thread runs. Unset: the whole face."),
      model::flagInput("flipped", "Flipped", false).withHelp("The length is measured from the face's other end."),
      model::flagInput("left_hand", "Left hand", false).withHelp("A left-hand thread (shown and noted as LH)."),
  };
}

// False when the input is missing or does not hold a bool.
bool storedFlag(const model::Feature& feature, std::string_view key) {
  const model::FeatureInputValue* value = feature.inputValue(key);
  const bool* flag = value ? std::get_if<bool>(value) : nullptr;
  return flag && *flag;
}

// Empty when the input is missing or is not text. An empty size is not "auto", so it is looked up
// as a key. Every row buildTable makes has a key starting with "m", "unc_", "unf_", "npt_" or
// "g_", so no row matches and no mark is drawn.
std::string storedChoice(const model::Feature& feature, std::string_view key) {
  const model::FeatureInputValue* value = feature.inputValue(key);
  const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
  return text ? *text : std::string();
}

// Null both for an unknown id and for a body whose shape is empty.
const geom::Body* liveBody(const model::Design& design, model::BodyId id) {
  const model::DesignBody* body = design.findBody(id);
  return body && !body->shape.isEmpty() ? &body->shape : nullptr;
}

// A face index past the naming's list counts as not made by the feature. A negative index casts to
// a huge size_t, so it is rejected too.
bool namedBy(const model::Naming& naming, int face, model::FeatureId feature) {
  return static_cast<std::size_t>(face) < naming.faces.size() &&
         model::tagMatches(naming.faces[static_cast<std::size_t>(face)], feature, "", "");
}

// Whether the hole's wall is entered from the far end of its cylinder: the
// last round edge it shares with a face the hole did not make decides.
bool enteredFromFarEnd(const model::DesignBody& body, int face, const Cylinder& cylinder, model::FeatureId hole) {
  bool flipped = false;
  // Edges that are not circles, or whose geometry fails, are skipped. A circle is the mouth when
  // some other face on it was not made by the hole. Its centre is measured along the axis from the
  // cylinder's low end. For example, with length 10, a mouth at 10 is past 5, so the wall is
  // flipped. With no mouth found, it stays false.
  for (int edge : geom::faceEdges(body.shape, face)) {
    auto g = geom::edgeGeometry(body.shape, edge);
    if (core::isError(g) || core::valueOf(g).curve != geom::CurveKind::circle) continue;
    const std::vector<int> faces = geom::edgeFaces(body.shape, edge);
    const bool mouth =
        std::any_of(faces.begin(), faces.end(), [&](int f) { return f != face && !namedBy(body.naming, f, hole); });
    if (mouth) {
      flipped = math::dot(core::valueOf(g).center - cylinder.origin, cylinder.axis) > cylinder.length / 2;
    }
  }
  return flipped;
}

// The warning for a chosen size the face is not right for; empty when it fits.
std::string misfitWarning(const ThreadSize& row, const Cylinder& cylinder) {
  // On a shaft the major diameter is compared, and in a hole the tap drill. For example, M8 coarse
  // in a hole has tap drill 6.75. A wall 6.8 across gives a slack of 0.0636 against a difference
  // of 0.05, so it fits and there is no warning.
  const double d = 2 * cylinder.radius;
  const double across = cylinder.inner ? row.tapDrill : row.major;
  if (detail::threadFits(across, d)) return {};
  return row.name + " is cut " + (cylinder.inner ? "in a hole of " : "on ") + mmText(across) + " mm; the face is " +
         mmText(d) + " mm across";
}

}  // namespace

// Fixed to 4 decimals, then trailing zeros and a bare point are dropped: 6.7500 becomes "6.75" and
// 8.0000 becomes "8". Text with no point is left as it is.
std::string mmText(double value) {
  std::string text = core::fixedText(value, 4);
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// The extent is found by projecting each edge's start, end and middle onto the axis. The origin
// then moves to the lowest point, so origin + axis * length is the other end. For example,
// projections from 2 to 12 give origin at 2 and length 10. With no readable edges, high - low is
// -inf; that, NaN and tiny extents all fail the test.
std::optional<Cylinder> cylinderOf(const geom::Body& body, int face) {
  auto surface = geom::faceGeometry(body, face);
  if (core::isError(surface) || core::valueOf(surface).surface != geom::SurfaceKind::cylinder) return std::nullopt;
  const geom::FaceGeometry& g = core::valueOf(surface);
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (int edge : geom::faceEdges(body, face)) {
    auto e = geom::edgeGeometry(body, edge);
    if (core::isError(e)) continue;
    for (const math::Vector3& p : {core::valueOf(e).start, core::valueOf(e).end, core::valueOf(e).middle}) {
      const double t = math::dot(p - g.origin, g.axis);
      low = std::min(low, t);
      high = std::max(high, t);
    }
  }
  if (!(high - low > kNoExtent)) return std::nullopt;
  return Cylinder{g.origin + g.axis * low, g.axis, g.radius, high - low, g.inward};
}

// A flipped mark starts at the far end and points back along the axis. A length of zero or less
// means the whole face, and a longer length is cut to the face: 25 on a 10 mm face gives 10.
model::Cosmetic threadMark(model::BodyId body, const Cylinder& cylinder, const ThreadSize& size, double length,
                           bool flipped, bool leftHand) {
  model::Cosmetic mark;
  mark.kind = kThreadMarkKind;
  mark.body = body;
  mark.axis = flipped ? -cylinder.axis : cylinder.axis;
  mark.origin = flipped ? cylinder.origin + cylinder.axis * cylinder.length : cylinder.origin;
  mark.length = length > 0 ? std::min(length, cylinder.length) : cylinder.length;
  mark.radius = cylinder.radius;
  mark.pitch = size.pitch;
  mark.internal = cylinder.inner;
  mark.leftHand = leftHand;
  mark.label = size.name;
  return mark;
}

// Only the first chosen face is checked, and nothing is built or stored except an optional
// warning. An "auto" row always fits, so the misfit warning can only come from a chosen size. An
// unknown chosen key gets the "no thread fits" refusal.
core::Result<bool> computeThread(RegenContext& context) {
  auto faces = context.inputSubshapes("face");
  if (core::isError(faces)) return core::errorOf(faces);
  if (core::valueOf(faces).empty()) return detail::refused(context, detail::labelOf(context, "face") + " is not set");
  const RegenContext::FoundSubshape& face = core::valueOf(faces).front();
  const std::optional<Cylinder> cylinder = cylinderOf(face.shape, face.index);
  if (!cylinder) return detail::refused(context, detail::labelOf(context, "face") + ": the face is not a cylinder");
  const double d = 2 * cylinder->radius;
  const ThreadSize* row = threadForFace(context.choice("size"), cylinder->radius, cylinder->inner);
  if (!row) {
    return detail::refused(context, detail::labelOf(context, "size") + ": no thread in the tables fits a " +
                                        (cylinder->inner ? "hole " : "face ") + mmText(d) + " mm across; choose one");
  }
  if (std::string warning = misfitWarning(*row, *cylinder); !warning.empty()) context.warn(std::move(warning));
  // An unset length means the whole face. The negated test refuses zero, negative and NaN lengths,
  // and the slack lets rounding at the face's end pass.
  const std::optional<params::Quantity> length = context.optionalValue("length");
  if (!length) return true;
  const std::string label = detail::labelOf(context, "length");
  if (!(length->value > 0)) return detail::refused(context, label + " must be more than zero");
  if (length->value > cylinder->length + kLengthSlack) {
    return detail::refused(context,
                           label + " is more than the face is long (" + mmText(cylinder->length) + " mm)");
  }
  return true;
}

// Marks are drawn from the stored inputs, not from a regen context. A length that fails to
// evaluate becomes 0, which means the whole face. Each stored name may resolve to several faces,
// and each face gets its own mark.
std::vector<model::Cosmetic> threadMarks(const model::Design& design, const model::Feature& feature) {
  const model::FeatureInputValue* stored = feature.inputValue("face");
  const auto* names = stored ? std::get_if<std::vector<model::SubshapeName>>(stored) : nullptr;
  if (!names) return {};
  auto evaluated = design.featureValue(feature.id, "length");
  const double length = core::isError(evaluated) ? 0 : core::valueOf(evaluated).value;
  const std::string size = storedChoice(feature, "size");
  const bool flipped = storedFlag(feature, "flipped"), leftHand = storedFlag(feature, "left_hand");
  std::vector<model::Cosmetic> marks;
  for (const model::SubshapeName& name : *names) {
    for (const auto& [bodyId, face] : design.findSubshapes(name)) {
      const geom::Body* body = liveBody(design, bodyId);
      if (!body) continue;
      const std::optional<Cylinder> cylinder = cylinderOf(*body, face);
      if (!cylinder) continue;
      // A chosen size is returned whether or not it fits, so a misfit still gets a mark. With
      // "auto", a face that fits no row is skipped silently.
      const ThreadSize* row = threadForFace(size, cylinder->radius, cylinder->inner);
      if (row) marks.push_back(threadMark(bodyId, *cylinder, *row, length, flipped, leftHand));
    }
  }
  return marks;
}

// Only a tapped, non-tapered hole thread gives marks. Every face of every body in the hole's
// component is scanned.
std::vector<model::Cosmetic> tappedHoleMarks(const model::Design& design, const model::Feature& feature) {
  const std::optional<HoleThread> thread = holeThread(design, feature.id);
  if (!thread || !thread->tapped || thread->size.tapered) return {};
  const model::Component* component = design.findComponent(feature.component);
  if (!component) return {};
  std::vector<model::Cosmetic> marks;
  for (model::BodyId id : component->bodies) {
    const model::DesignBody* body = design.findBody(id);
    if (!body || body->shape.isEmpty()) continue;
    for (int face = 0; face < body->shape.faceCount(); ++face) {
      if (!namedBy(body->naming, face, feature.id)) continue;
      const std::optional<Cylinder> cylinder = cylinderOf(body->shape, face);
      // Only inner cylinders that the hole made and whose diameter is the tap drill within 1e-6
      // are marked. For M8, a 6.75 wall qualifies but a 14 mm counterbore wall does not.
      if (!cylinder || !cylinder->inner || std::fabs(2 * cylinder->radius - thread->size.tapDrill) > kTapDrillMatch)
        continue;
      const bool flipped = enteredFromFarEnd(*body, face, *cylinder, feature.id);
      // The depth is 0 when thread_depth did not evaluate, which marks the whole wall. Hole marks
      // are always right hand.
      marks.push_back(threadMark(id, *cylinder, thread->size, thread->threadDepth, flipped, false));
    }
  }
  return marks;
}

// The compute only validates. The marks come from the cosmetics hook, which runs threadMarks on
// the stored inputs.
model::FeatureType threadType() {
  model::FeatureType type;
  type.key = "thread";
  type.label = "Thread";
  type.description =
      "A round face said to be threaded, with a size from the thread tables. Nothing is cut: the thread is shown as "
      "turns on the face.";
  type.inputs = threadInputs();
  type.compute = computeThread;
  type.cosmetics = threadMarks;
  return type;
}

}  // namespace torv::kest::features
