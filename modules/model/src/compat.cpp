/*
 * Compares the results a design file stored when it was saved with what this program computes
 * after loading it, and lets a feature that fails now keep its stored result. designState
 * summarises each feature's health and each body's measured mass properties. compatReport matches
 * that summary against the stored one, feature by id and body by id, and returns a heading
 * followed by one sentence per difference. freezableFeatures picks the features that can be
 * frozen; freezeFromFile checks against that list and installs the stored result through
 * setFrozenResult.
 */
#include "torv/model/compat.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

constexpr int kReportDigits = 9;  // as printf's "%.9g", whatever the locale

std::string reportNumber(double value) { return core::generalText(value, kReportDigits); }

std::string reportPoint(const math::Vector3& p) {
  std::string text(1, '(');
  text.append(reportNumber(p.x)).append(", ").append(reportNumber(p.y)).append(", ").append(reportNumber(p.z));
  return text.append(1, ')');
}

// FeatureHealth::error, and any value not named in the switch, both read "in error".
std::string_view reportHealthWord(FeatureHealth health) {
  switch (health) {
    case FeatureHealth::notComputed: return "not computed";
    case FeatureHealth::suppressed: return "suppressed";
    case FeatureHealth::ok: return "ok";
    case FeatureHealth::warning: return "in warning";
    case FeatureHealth::rolledBack: return "rolled back";
    case FeatureHealth::error: break;
  }
  return "in error";
}

// A body with an empty shape is reported as not present. A body whose mass properties cannot be
// measured is present but has hasProperties false, and compareBodies then skips its measures. size
// is the bounding-box diagonal, used as the length scale for the centre-of-mass test.
ResultsSummary::BodySummary bodySummary(const DesignBody& b) {
  ResultsSummary::BodySummary s;
  s.id = b.id;
  s.name = b.name;
  s.present = !b.shape.isEmpty();
  if (!s.present) return s;
  auto measured = geom::massProperties(b.shape);
  if (core::isError(measured)) return s;
  const geom::MassProperties& m = core::valueOf(measured);
  s.hasProperties = true;
  s.volume = m.volume;
  s.area = m.area;
  s.centreOfMass = m.centroid;
  s.inertia = m.inertia;
  s.size = m.bounds.diagonal();
  return s;
}

// A magnitude below 1 counts as 1, so a limit never drops below the tolerance.
bool beyond(double stored, double now, double magnitude, double tolerance) {
  // For example, with a tolerance of 1e-6: a stored volume of 500 allows a change of 5e-4, while a
  // stored volume of 0.2 still allows 1e-6.
  return std::abs(now - stored) > std::max(1.0, magnitude) * tolerance;
}

// Returns the largest absolute value of the nine inertia entries, or 0 when all are zero.
double largestOf(const std::array<double, 9>& values) {
  double largest = 0;
  for (double v : values) largest = std::max(largest, std::abs(v));
  return largest;
}

// Features are matched by id, not by name or position. A feature that exists only in the current
// design is not reported, and only changes of health become sentences.
void compareFeatures(const ResultsSummary& stored, const ResultsSummary& now, std::vector<std::string>& out) {
  std::unordered_map<FeatureId, const ResultsSummary::FeatureSummary*> current;
  for (const auto& f : now.features) current.emplace(f.id, &f);
  for (const auto& was : stored.features) {
    auto found = current.find(was.id);
    if (found == current.end()) {
      out.push_back(core::quoted(was.name) + " is no longer in the design.");
      continue;
    }
    const auto& is = *found->second;
    if (is.health == was.health) continue;
    std::string sentence = core::quoted(was.name) + " was " + std::string(reportHealthWord(was.health)) +
                           " and is now " + std::string(reportHealthWord(is.health));
    if (!is.healthMessage.empty()) sentence += ": " + is.healthMessage;
    // A message that already ends in '.' gets no second period.
    if (!sentence.ends_with('.')) sentence += '.';
    out.push_back(std::move(sentence));
  }
}

void compareMeasures(const ResultsSummary::BodySummary& was, const ResultsSummary::BodySummary& is, double t,
                     std::vector<std::string>& out) {
  const std::string prefix = "Body " + core::quoted(was.name) + ": ";
  // The limit scales with the stored value, so a change is judged relative to the body's own size.
  if (beyond(was.volume, is.volume, std::abs(was.volume), t))
    out.push_back(prefix + "its volume was " + reportNumber(was.volume) + " mm^3 and is now " +
                  reportNumber(is.volume) + " mm^3.");
  if (beyond(was.area, is.area, std::abs(was.area), t))
    out.push_back(prefix + "its area was " + reportNumber(was.area) + " mm^2 and is now " + reportNumber(is.area) +
                  " mm^2.");
  // The shift of the centre is judged against the stored bounding-box diagonal. For example, a
  // size of 200 with t = 1e-6 allows 2e-4.
  if ((is.centreOfMass - was.centreOfMass).length() > std::max(1.0, was.size) * t)
    out.push_back(prefix + "its centre of mass was at " + reportPoint(was.centreOfMass) + " and is now at " +
                  reportPoint(is.centreOfMass) + ".");
  // All nine entries share one scale, the largest stored entry, so small off-diagonal terms are
  // judged against the largest moment. Any change yields one sentence for the whole tensor.
  const double largest = largestOf(was.inertia);
  bool moved = false;
  for (std::size_t i = 0; i < was.inertia.size(); ++i)
    moved = moved || beyond(was.inertia[i], is.inertia[i], largest, t);
  if (moved)
    out.push_back(prefix + "its moments of inertia are not what they were (largest " + reportNumber(largest) +
                  ", now " + reportNumber(largestOf(is.inertia)) + ").");
}

// A stored body missing from the current summary counts as not present.
void compareBodies(const ResultsSummary& stored, const ResultsSummary& now, double t, std::vector<std::string>& out) {
  std::unordered_map<BodyId, const ResultsSummary::BodySummary*> current;
  for (const auto& b : now.bodies) current.emplace(b.id, &b);
  for (const auto& was : stored.bodies) {
    auto found = current.find(was.id);
    const ResultsSummary::BodySummary* is = found == current.end() ? nullptr : found->second;
    const bool presentNow = is && is->present;
    if (was.present != presentNow) {
      out.push_back("Body " + core::quoted(was.name) + " " +
                    (was.present ? "was there and is not now." : "was not there and is now."));
      continue;
    }
    // Measures are compared only when the body is present and was measured both then and now.
    if (was.present && was.hasProperties && is->hasProperties) compareMeasures(was, *is, t, out);
  }
}

}  // namespace

// Bodies are gathered through each component's list of bodies. An id that no longer resolves is
// skipped.
ResultsSummary designState(const Design& design) {
  ResultsSummary summary;
  for (const Feature& f : design.features) summary.features.push_back({f.id, f.name, f.health, f.message});
  for (const Component& c : design.components)
    for (BodyId id : c.bodies)
      if (const DesignBody* b = design.findBody(id)) summary.bodies.push_back(bodySummary(*b));
  return summary;
}

// Returns nothing when the file stored no results or nothing differs. Otherwise the heading
// carries the count, so three differences read "3 things differ:" and one reads "1 thing
// differs:". An empty application name is replaced by generic wording.
std::vector<std::string> compatReport(const Design& design, const LoadReport& report, double tolerance) {
  if (!report.storedResults) return {};
  const ResultsSummary& stored = *report.storedResults;
  const ResultsSummary now = designState(design);
  std::vector<std::string> sentences;
  compareFeatures(stored, now, sentences);
  compareBodies(stored, now, tolerance, sentences);
  if (sentences.empty()) return {};
  const std::string application = stored.application.empty() ? "another Quorvane" : stored.application;
  const std::size_t n = sentences.size();
  std::vector<std::string> lines;
  lines.reserve(n + 1);
  lines.push_back("This design's results were made by " + application + " with geometry kernel " +
                  stored.kernelVersion + "; computed again by this program, " +
                  core::integerText(static_cast<std::int64_t>(n)) + (n == 1 ? " thing differs:" : " things differ:"));
  for (std::string& s : sentences) lines.push_back(std::move(s));
  return lines;
}

// A feature qualifies only if all of these hold: it is in error now, it is not already frozen, it
// was stored as ok or in warning, and the file holds its result.
std::vector<FeatureId> freezableFeatures(const Design& design, const LoadReport& report) {
  if (!report.storedResults) return {};
  const ResultsSummary& stored = *report.storedResults;
  std::unordered_map<FeatureId, FeatureHealth> storedHealth;
  for (const auto& f : stored.features) storedHealth.emplace(f.id, f.health);
  std::vector<FeatureId> out;
  for (const Feature& f : design.features) {
    if (f.health != FeatureHealth::error || f.frozen) continue;
    auto health = storedHealth.find(f.id);
    if (health == storedHealth.end()) continue;
    if (health->second != FeatureHealth::ok && health->second != FeatureHealth::warning) continue;
    if (stored.results.count(f.id)) out.push_back(f.id);
  }
  return out;
}

// The list is recomputed here, and the check requires storedResults and a stored result for id.
// That makes the results.at(id) lookup below safe to reach.
core::Result<bool> freezeFromFile(Design& design, const LoadReport& report, FeatureId id) {
  const Feature* f = design.feature(id);
  if (!f) return core::notFound("There is no such feature.");
  const std::string name = core::quoted(f->name);
  const std::vector<FeatureId> freezable = freezableFeatures(design, report);
  if (std::find(freezable.begin(), freezable.end(), id) == freezable.end())
    return core::refused(name + " cannot be frozen: only a feature that computed when its file was saved, and fails "
                                "now, keeps what it made then.");
  if (!setFrozenResult(design, id, report.storedResults->results.at(id)))
    return core::refused(name + " cannot be frozen.");
  return true;
}

// Refuses a sketch, a feature whose registered type is another object kind, and a null result for
// a feature that is not frozen. A null result clears an existing freeze. A type the registry does
// not know passes. Health resets to notComputed and the message is cleared, so the next
// regeneration reports it afresh.
bool setFrozenResult(Design& design, FeatureId id, std::shared_ptr<const FrozenResult> frozen) {
  Feature* f = design.feature(id);
  if (!f || f->sketch) return false;
  const FeatureType* type = design.registry->find(f->type);
  if (type && type->objectKind != ObjectKind::feature) return false;
  if (!frozen && !f->frozen) return false;
  f->frozen = std::move(frozen);
  f->health = FeatureHealth::notComputed;
  f->message.clear();
  return true;
}

}  // namespace torv::kest::model
