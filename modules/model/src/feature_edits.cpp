/*
 * Edits one feature of a Design in place and reads what it holds. Suppressing and skipping
 * instances reset the feature's health to notComputed with an empty message. Renaming and showing
 * or hiding leave health alone. Cosmetics come from the feature type's cosmetics callback and are
 * filtered through drawable. Callers therefore see only marks on a present, non-empty body with
 * positive sizes and an axis of usable length.
 */
#include <algorithm>

#include "torv/model/design.hpp"

// Renaming, suppressing, showing and skipping instances of one feature, and
// reading what it holds: its values and the cosmetics its type draws.
namespace torv::kest::model {
namespace {

using core::refused;

constexpr double kShortestCosmeticAxis = 1e-12;

// Empty names and names made only of spaces or tabs count as blank; other whitespace, such as a
// newline, does not.
bool blankFeatureName(std::string_view name) { return name.find_first_not_of(" \t") == std::string_view::npos; }

void markNotComputed(Feature& f) {
  f.health = FeatureHealth::notComputed;
  f.message.clear();
}

// A thread mark only means something on a body that is there, with a real
// size and a direction.
bool drawable(const Design& design, const Cosmetic& c) {
  const DesignBody* body = design.findBody(c.body);
  return body && !body->shape.isEmpty() && c.radius > 0 && c.length > 0 && c.pitch > 0 &&
         c.axis.length() >= kShortestCosmeticAxis;
}

}  // namespace

core::Result<bool> Design::renameFeature(FeatureId id, std::string_view name) {
  Feature* f = feature(id);
  if (!f) return refused("no such feature");
  if (blankFeatureName(name)) return refused("a feature needs a name");
  f->name = std::string(name);
  return true;
}

bool Design::setFeatureSuppressed(FeatureId id, bool suppressed) {
  Feature* f = feature(id);
  if (!f) return false;
  // Health is reset only on a real change, so setting the same state twice keeps the feature's
  // computed result.
  if (f->suppressed != suppressed) {
    f->suppressed = suppressed;
    markNotComputed(*f);
  }
  return true;
}

bool Design::setFeatureVisible(FeatureId id, bool visible) {
  Feature* f = feature(id);
  if (!f) return false;
  f->visible = visible;
  return true;
}

bool Design::setInstanceSkipped(FeatureId id, std::string_view instance, bool skipped) {
  Feature* f = feature(id);
  if (!f || instance.empty()) return false;
  // lower_bound needs f->skipped sorted without repeats, as readSkipped leaves it on load;
  // inserting at the found position keeps that order.
  auto at = std::lower_bound(f->skipped.begin(), f->skipped.end(), instance);
  const bool present = at != f->skipped.end() && *at == instance;
  // Already in the asked state: report success without touching health.
  if (present == skipped) return true;
  if (skipped)
    f->skipped.insert(at, std::string(instance));
  else
    f->skipped.erase(at);
  markNotComputed(*f);
  return true;
}

core::Result<params::Quantity> Design::featureValue(FeatureId id, std::string_view key) const {
  const Feature* f = feature(id);
  if (!f) return refused("no such feature");
  const FeatureInputValue* stored = f->inputValue(key);
  if (!stored) return refused(core::quoted(f->name) + " has no input " + core::quoted(key));
  const std::uint64_t* parameter = std::get_if<1>(stored);
  if (!parameter) return refused(core::quoted(f->name) + ": " + core::quoted(key) + " has no value");
  const params::Parameter* p = parameters.findById(*parameter);
  if (!p) return refused(core::quoted(f->name) + ": the parameter behind " + core::quoted(key) + " is missing");
  return p->value;
}

std::vector<Cosmetic> Design::cosmeticsOf(FeatureId id) const {
  const Feature* f = feature(id);
  const FeatureType* type = f ? registry->find(f->type) : nullptr;
  // A missing feature, an unknown type, a type with no cosmetics callback and a suppressed feature
  // all give no marks.
  if (!type || !type->cosmetics || f->suppressed) return {};
  if (f->health != FeatureHealth::ok && f->health != FeatureHealth::warning) return {};
  std::vector<Cosmetic> kept;
  // The loop moves each mark out of the callback's temporary vector. Before the axis is
  // normalized, drawable has already required it to be at least kShortestCosmeticAxis long.
  for (Cosmetic& c : type->cosmetics(*this, *f)) {
    if (!drawable(*this, c)) continue;
    c.axis = c.axis.normalized();
    kept.push_back(std::move(c));
  }
  return kept;
}

std::vector<Cosmetic> Design::allCosmetics() const {
  std::vector<Cosmetic> all;
  for (const Feature& f : features) {
    std::vector<Cosmetic> some = cosmeticsOf(f.id);
    all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
  }
  return all;
}

}  // namespace torv::kest::model
