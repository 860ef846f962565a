/*
 * Summarises a parsed ACIS model by its counts and placement rather than its geometry. One pass
 * over the records counts faces, edges and vertices, grows a box over the point records and takes
 * the first body's transform as the frame. summarizeModel needs a body. modelFrame reads one
 * encoding and refuses a first body whose transform record is short. summarizeAcis tries SAB, then
 * SAT.
 */
#include <algorithm>

#include "torv/geom/acis.hpp"

namespace torv::geom::acis {
namespace {

struct GatheredSummary {
  ModelSummary summary;
  // Record index of the first body, or -1 when there is none; the callers read it as whether the
  // model has a body.
  std::int64_t firstBody = -1;
};

GatheredSummary gatherSummary(const Model& model) {
  const detail::View view(model);
  ModelSummary out;
  std::int64_t firstBody = -1;
  bool bodySeen = false;
  bool pointSeen = false;
  for (std::size_t i = 0; i < model.records.size(); ++i) {
    const Record& r = model.records[i];
    if (r.type == "body" && !bodySeen) {
      // Only the first body sets the frame, and later body records match no branch. A missing or
      // unreadable transform gives the default Transform's matrix.
      out.frame = view.bodyTransform(static_cast<std::int64_t>(i)).value_or(Transform{}).asMatrix();
      firstBody = static_cast<std::int64_t>(i);
      bodySeen = true;
    } else if (r.type == "face") {
      ++out.faces;
    } else if (r.type == "edge" || r.type == "tedge-edge") {
      ++out.edges;
    } else if (r.type == "vertex" || r.type == "tvertex-vertex") {
      ++out.vertices;
    } else if (r.type == "point") {
      const std::vector<double> p = view.numbers(r, 3);
      if (p.size() < 3) continue;
      const math::Vector3 v{p[0], p[1], p[2]};
      // The first point seeds both corners, so the box holds the origin only if a point puts it
      // there.
      out.lower = pointSeen ? math::Vector3{std::min(out.lower.x, v.x), std::min(out.lower.y, v.y),
                                            std::min(out.lower.z, v.z)}
                            : v;
      out.upper = pointSeen ? math::Vector3{std::max(out.upper.x, v.x), std::max(out.upper.y, v.y),
                                            std::max(out.upper.z, v.z)}
                            : v;
      pointSeen = true;
    }
  }
  return {out, firstBody};
}

// A body whose transform record is there but holds too few numbers.
bool transformUnreadable(const Model& model, std::int64_t body) {
  const detail::View view(model);
  const Record* record = recordAt(view, body);
  if (record == nullptr) return false;
  const Record* transform = recordAt(view, view.pointer(*record, 2));
  // Thirteen is the count of numbers transformRecord writes: nine matrix entries, three of
  // translation and the scale.
  return transform != nullptr && transform->type == "transform" && view.numbers(*transform, 64).size() < 13;
}

}  // namespace

std::optional<ModelSummary> summarizeModel(const Model& model) {
  GatheredSummary gathered = gatherSummary(model);
  if (gathered.firstBody < 0) return std::nullopt;
  return gathered.summary;
}

std::optional<ModelSummary> modelFrame(const std::vector<std::uint8_t>& sab, const std::vector<std::string>& sat) {
  Model model;
  const bool read = !sab.empty() ? parseSab(model, sab) : parseSat(model, sat);
  if (!read) return std::nullopt;
  GatheredSummary gathered = gatherSummary(model);
  // With no body the summary is still returned, unlike summarizeModel; only a body whose transform
  // is short makes the frame unknown.
  if (gathered.firstBody >= 0 && transformUnreadable(model, gathered.firstBody)) return std::nullopt;
  return gathered.summary;
}

std::optional<ModelSummary> summarizeAcis(const std::vector<std::uint8_t>& sab, const std::vector<std::string>& sat) {
  Model model;
  if (!sab.empty() && parseSab(model, sab)) return summarizeModel(model);
  if (!sat.empty() && parseSat(model, sat)) return summarizeModel(model);
  return std::nullopt;
}

}  // namespace torv::geom::acis
