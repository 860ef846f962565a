/*
 * Builds the fillet feature type and the computation that rounds edges. computeFillet reads up to
 * four sets in turn through gatherFilletSet, which skips a set naming no edges or faces, reads
 * that set's radius and, for the first set only, an optional end radius with its corner. Each edge
 * found is passed to collectFilletEdge, which groups edges first by body and then by set. Only
 * after every set has been read is each body rounded and applied, in the order its first edge
 * arrived. filletType lays out the inputs, whose keys setInputKey derives from the set number.
 */
#include "fillet_feature.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "edited_results.hpp"
#include "sweep_common.hpp"
#include "torv/features/finishing.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features {
namespace {

using detail::labelOf;
using detail::refused;
using model::RegenContext;

// Both filletType, when it adds inputs, and computeFillet, when it reads them, loop up to this
// count, so the inputs a type declares and the sets a computation reads stay matched.
constexpr int kFilletSets = 4;

// Only the first set may change its radius along the chain. Absent End
// radius leaves the set at one radius.
core::Result<bool> readFilletEnd(RegenContext& context, geom::FilletSet& set) {
  const std::optional<params::Quantity> end = context.optionalValue("radius_end");
  if (!end) return true;
  // Written as a negated comparison so that a NaN end radius is refused as well as zero or a
  // negative one.
  if (!(end->value > 0)) return refused(context, labelOf(context, "radius_end") + " must be more than zero");
  auto corners = context.inputSubshapes("end_at");
  if (core::isError(corners)) return core::errorOf(corners);
  if (core::valueOf(corners).empty()) {
    return refused(context, labelOf(context, "radius_end") + " is set: " + labelOf(context, "end_at") +
                                " must say at which end of the edge it is");
  }
  // Only the first vertex named counts; any further ones are ignored.
  const RegenContext::FoundSubshape& corner = core::valueOf(corners).front();
  auto at = geom::vertexPoint(corner.shape, corner.index);
  if (core::isError(at)) return detail::fromKernel(context, core::errorOf(at));
  set.radiusEnd = end->value;
  set.endAt = core::valueOf(at);
  return true;
}

// Reads set `number` and gathers its edges; false when the set names nothing.
core::Result<bool> gatherFilletSet(RegenContext& context, int number, FilletBodies& bodies) {
  const std::string edgesKey = setInputKey(number, "edges");
  const std::string facesKey = setInputKey(number, "faces");
  // A set naming nothing returns false before its radius is read, so an unused set's radius may be
  // left unset without an error.
  if (context.subshapeNames(edgesKey).empty() && context.subshapeNames(facesKey).empty()) return false;
  auto radius = context.value(setInputKey(number, "radius"));
  if (core::isError(radius)) return core::errorOf(radius);
  geom::FilletSet set;
  set.radius = core::valueOf(radius).value;
  // End radius and End at belong to set 1 alone; the other sets always keep a single radius.
  if (number == 1) {
    auto end = readFilletEnd(context, set);
    if (core::isError(end)) return end;
  }
  // A fresh index per set means a body named by two sets gets two separate FilletSet records, each
  // with its own radius.
  FilletSetIndex index;
  auto gathered = detail::forEachEdge(context, edgesKey, facesKey,
                                      [&](const RegenContext::FoundSubshape& found, std::int32_t edge) {
                                        collectFilletEdge(bodies, index, set, found, edge);
                                      });
  if (core::isError(gathered)) return gathered;
  return true;
}

// Everything is read and gathered before the first body changes.
core::Result<bool> computeFillet(RegenContext& context) {
  FilletBodies bodies;
  bool anySet = false;
  for (int number = 1; number <= kFilletSets; ++number) {
    auto named = gatherFilletSet(context, number, bodies);
    if (core::isError(named)) return named;
    // A set counts once it names something; errors from any set stop the whole computation before
    // a body is touched.
    anySet = anySet || core::valueOf(named);
  }
  if (!anySet) {
    return refused(context,
                   "neither " + labelOf(context, "edges") + " nor " + labelOf(context, "faces") + " is set");
  }
  // Walks ids rather than the map, so bodies are rounded in the order their first edge came, not
  // in BodyId order.
  for (model::BodyId id : bodies.ids) {
    const FilletBody& entry = bodies.bodies.at(id);
    auto rounded = geom::filletEdgeSetsTraced(entry.body, entry.sets, nullptr);
    if (core::isError(rounded)) {
      return detail::editRefusal(context, core::errorOf(rounded), "the edges cannot be rounded at that radius");
    }
    auto applied =
        detail::applyResult(context, id, entry.body, entry.naming, std::move(core::valueOf(rounded)), "blend");
    if (core::isError(applied)) return applied;
    // On cancellation, bodies already rounded stay applied and the remaining ones are left as they
    // were.
    if (context.cancelled()) return true;
  }
  return true;
}

// For example, set 1 gives "Edges" and set 3 gives "Edges 3"; the key for set 3 from setInputKey
// is "edges3", with no space.
std::string filletSetLabel(int number, const char* base) {
  return number == 1 ? std::string(base) : std::string(base) + " " + std::to_string(number);
}

// The three inputs of set `number`; the first set's help texts are its own.
void addFilletSetInputs(model::FeatureType& t, int number) {
  const std::string n = " " + std::to_string(number);
  const bool first = number == 1;
  t.inputs.push_back(
      model::subshapeInput(setInputKey(number, "edges"), filletSetLabel(number, "Edges"), {model::SubshapeKind::edge})
          .asMany()
          .asOptional()
          .withHelp(first ? "The edges rounded to Radius." : "Set" + n + ": the edges rounded to Radius" + n + "."));
  t.inputs.push_back(
      model::subshapeInput(setInputKey(number, "faces"), filletSetLabel(number, "Faces"), {model::SubshapeKind::face})
          .asMany()
          .asOptional()
          .withHelp(first ? "Or with them: faces, every edge of which is rounded to Radius."
                          : "Set" + n + ": faces, every edge of which is rounded to Radius" + n + "."));
  t.inputs.push_back(
      model::valueInput(setInputKey(number, "radius"), filletSetLabel(number, "Radius"), params::kLength, "")
          .asOptional()
          .withHelp(first ? "The radius of the first set. Further sets (Edges 2, Faces 2, Radius 2, ...) have "
                            "their own."
                          : "Set" + n + "'s radius."));
}

}  // namespace

// try_emplace builds the record only for a new body, so the shape and naming kept are those of the
// first sub-shape found on that body.
FilletBody& FilletBodies::bodyFor(const model::RegenContext::FoundSubshape& found) {
  auto [entry, added] = bodies.try_emplace(found.body, FilletBody{found.body, found.shape, found.naming, {}});
  if (added) ids.push_back(found.body);
  return entry->second;
}

void collectFilletEdge(FilletBodies& bodies, FilletSetIndex& index, const geom::FilletSet& set,
                       const model::RegenContext::FoundSubshape& found, std::int32_t edge) {
  FilletBody& body = bodies.bodyFor(found);
  // A new body's record for this set will go at position body.sets.size(); that position is stored
  // so later edges of the same set find it.
  auto [at, added] = index.try_emplace(found.body, body.sets.size());
  if (added) {
    // The copy keeps the set's radius and end-radius fields but starts with no edges, so the
    // body's record lists only its own edges.
    geom::FilletSet fresh = set;
    fresh.edges.clear();
    body.sets.push_back(std::move(fresh));
  }
  std::vector<std::int32_t>& edges = body.sets[at->second].edges;
  // A linear search drops duplicates, such as an edge named directly and again through one of its
  // faces.
  if (std::find(edges.begin(), edges.end(), edge) == edges.end()) edges.push_back(edge);
}

std::string setInputKey(int set, std::string_view base) {
  std::string key(base);
  if (set != 1) key += std::to_string(set);
  return key;
}

model::FeatureType filletType() {
  model::FeatureType t;
  t.key = "fillet";
  t.label = "Fillet";
  t.description = "Edges rounded to a radius. A fillet runs on along the edges that continue the given one smoothly.";
  // The four set triples come first, then End radius and End at, which apply to set 1 only.
  for (int number = 1; number <= kFilletSets; ++number) addFilletSetInputs(t, number);
  t.inputs.push_back(
      model::valueInput("radius_end", "End radius", params::kLength, "")
          .asOptional()
          .withHelp("A radius that changes: the first set's edge is rounded from Radius at one end evenly to this at "
                    "the other. Unset: one radius."));
  t.inputs.push_back(model::subshapeInput("end_at", "End at", {model::SubshapeKind::vertex})
                         .asOptional()
                         .withHelp("With End radius: the corner of the edge where that radius is."));
  t.compute = computeFillet;
  return t;
}

}  // namespace torv::kest::features
