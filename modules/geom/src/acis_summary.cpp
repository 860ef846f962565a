#include <algorithm>

#include "torv/geom/acis.hpp"

namespace torv::geom::acis {

std::optional<ModelSummary> summarizeModel(const Model& model) {
  const detail::View view(model);
  ModelSummary out;
  bool bodySeen = false;
  bool pointSeen = false;
  for (std::size_t i = 0; i < model.records.size(); ++i) {
    const Record& r = model.records[i];
    if (r.type == "body" && !bodySeen) {
      out.frame = view.bodyTransform(static_cast<std::int64_t>(i)).value_or(Transform{}).asMatrix();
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
      out.lower = pointSeen ? math::Vector3{std::min(out.lower.x, v.x), std::min(out.lower.y, v.y),
                                            std::min(out.lower.z, v.z)}
                            : v;
      out.upper = pointSeen ? math::Vector3{std::max(out.upper.x, v.x), std::max(out.upper.y, v.y),
                                            std::max(out.upper.z, v.z)}
                            : v;
      pointSeen = true;
    }
  }
  if (!bodySeen) return std::nullopt;
  return out;
}

std::optional<ModelSummary> summarizeAcis(const std::vector<std::uint8_t>& sab, const std::vector<std::string>& sat) {
  Model model;
  if (!sab.empty() && parseSab(model, sab)) return summarizeModel(model);
  if (!sat.empty() && parseSat(model, sat)) return summarizeModel(model);
  return std::nullopt;
}

}  // namespace torv::geom::acis
