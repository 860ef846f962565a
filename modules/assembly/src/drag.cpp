/*
 * Moves a placed occurrence so that a grabbed point on it heads toward a target, by re-solving the
 * joint unknowns of the owner group of the occurrence's parent. `dragOccurrence` builds a `Drag`,
 * calls `prepare` first to fix the grabbed point in the occurrence's own frame, then repeats a
 * step: take the first-order `direction` that keeps every residual, line-search its length until
 * the joints settle closer to the target, and, when contact checking applies, re-walk the step in
 * sub-steps that stop at the last clear placement. `Drag` and the free functions share the owner's
 * `unknowns`, which many calls swap and restore. A final limit pass decides whether the result is
 * written back to the design.
 */
#include "torv/assembly/drag.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "torv/assembly/interference.hpp"
#include "torv/assembly/owner.hpp"
#include "torv/core/error.hpp"
#include "torv/model/design.hpp"
#include "torv/sketch/numeric_settle.hpp"

namespace torv::kest::assembly {
namespace {

using sketch::numeric::Settled;
using Unknowns = std::vector<double>;

// Marker for "no contact checking". `contactStep` returns it, and `dragOccurrence` compares
// against it to decide whether to run the sub-steps.
constexpr double kNoContact = 1e300;

// Linear blend of two unknown vectors: t = 0 gives `from` and t = 1 gives `to`. For example,
// entries 2 and 4 at t = 0.5 give 3.
Unknowns along(const Unknowns& from, const Unknowns& to, double t) {
  Unknowns out(from.size());
  for (std::size_t i = 0; i < from.size(); ++i) out[i] = from[i] + (to[i] - from[i]) * t;
  return out;
}

// 3 x 3 by Cramer's rule; a singular matrix gives no move.
math::Vector3 solve3(const double m[3][3], const math::Vector3& b) {
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  // Written as a negated test so that a NaN determinant is also turned away. The empty vector it
  // returns means a zero move.
  if (!(std::abs(d) > 0) || !std::isfinite(d)) return {};
  const double rhs[3] = {b.x, b.y, b.z};
  double c[3];
  for (int k = 0; k < 3; ++k) {
    double a[3][3];
    for (int r = 0; r < 3; ++r) {
      // Replaces column k with the right-hand side. If `m` is the identity, each such determinant
      // is just b's k-th entry, so c equals b.
      for (int col = 0; col < 3; ++col) a[r][col] = col == k ? rhs[r] : m[r][col];
    }
    c[k] = det(a) / d;
  }
  return {c[0], c[1], c[2]};
}

// One drag: the owner group of the occurrence's parent and what the drag keeps.
class Drag {
 public:
  // The owner group is built for the parent component, so the unknowns cover every entry that
  // parent places.
  Drag(model::Design& design, model::ComponentId parent) : design_(design), owner_(design, parent) {}

  Owner& owner() { return owner_; }
  [[nodiscard]] const math::Vector3& local() const { return local_; }

  // Must run before any point or direction call, because it sets `entry_`, `first_` and `local_`.
  // The scratch report from `gather` is discarded.
  void prepare(model::OccurrenceId occurrence, const math::Vector3& grabbed) {
    PlaceReport scratch;
    owner_.gather(scratch);
    // A drag never treats a joint as newly added.
    for (JointRow& row : owner_.jointRows) row.isNew = false;
    // The second part of the returned pair is not used. `chooseFreeEntries` must run before
    // `freeEntries` is read. `at` throws if the dragged entry did not become free.
    entry_ = owner_.entryOf({}, {occurrence}).first;
    owner_.chooseFreeEntries(entry_);
    first_ = owner_.freeEntries.at(entry_);
    // Keeping the grabbed point in the occurrence's own coordinates lets `point` follow it as the
    // placement unknowns change.
    local_ = math::inverse(design_.findOccurrence(occurrence)->transform).transformPoint(grabbed);
  }

  // The local point enters as constants, so the only partials that come out are those of the
  // placement unknowns starting at `first_`.
  [[nodiscard]] DualTriple pointDual() const {
    const DualTriple local{Dual(local_.x), Dual(local_.y), Dual(local_.z)};
    return transformPointDual(placementDual(owner_.unknowns.data(), first_), local);
  }
  [[nodiscard]] math::Vector3 point() const {
    const DualTriple p = pointDual();
    return {p[0].value, p[1].value, p[2].value};
  }
  // Evaluates the point at other unknowns without disturbing the current ones. `contactSubSteps`
  // uses it to measure the travel between two states.
  [[nodiscard]] math::Vector3 pointAt(const Unknowns& x) {
    const Unknowns kept = owner_.unknowns;
    owner_.unknowns = x;
    const math::Vector3 p = point();
    owner_.unknowns = kept;
    return p;
  }

  // The change of the unknowns that moves the point by `to` - P to first
  // order while keeping every residual.
  [[nodiscard]] Unknowns direction(const math::Vector3& to, const math::Vector3& p) {
    const std::int32_t n = static_cast<std::int32_t>(owner_.unknowns.size());
    const DualTriple dual = pointDual();
    // The 3 x n Jacobian of the point, filled from the sparse partials of each dual. The `+=` adds
    // up any index that appears twice.
    std::vector<std::vector<double>> jp(3, std::vector<double>(n, 0.0));
    for (int r = 0; r < 3; ++r) {
      for (std::int32_t k = 0; k < dual[r].count; ++k) jp[r][dual[r].indexAt(k)] += dual[r].partialAt(k);
    }
    std::vector<std::int32_t> columns(n);
    for (std::int32_t i = 0; i < n; ++i) columns[i] = i;
    // Returns three direction vectors of length n (read as `free[k]` for k < 3), derived from the
    // point's Jacobian and the current residuals.
    const auto free = sketch::numeric::projectDirections(owner_.residuals(owner_.unknowns), columns, n, jp);
    double m[3][3];
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) {
        double s = 0;
        for (std::int32_t i = 0; i < n; ++i) s += jp[j][i] * free[k][i];
        // The diagonal nudge keeps the 3 x 3 map from coefficients to point motion invertible when
        // the point cannot move along some axis. `solve3` would otherwise return no move.
        m[j][k] = s + (j == k ? 1e-9 : 0.0);
      }
    }
    const math::Vector3 c = solve3(m, to - p);
    Unknowns dx(n, 0.0);
    // The step in the unknowns is the combination of the three directions whose first-order effect
    // on the point is `to - p`.
    for (std::int32_t i = 0; i < n; ++i) dx[i] = c.x * free[0][i] + c.y * free[1][i] + c.z * free[2][i];
    return dx;
  }

  // Settles the current unknowns in place, with at most 100 iterations. Only the `settled` outcome
  // counts as success.
  bool settles() { return owner_.settle({}, 100) == Settled::settled; }

  // Whether contact-set members overlap with the unknowns at `x`. The design
  // is put back however the test ends, so nothing thrown leaves it moved.
  bool clash(const Unknowns& x) {
    struct Kept {
      OwnerEntry entry;
      math::Matrix4 placement;
    };
    // Records the placement of each free entry before `writeBack` overwrites it. Entries whose
    // occurrence is gone are skipped and so are not restored.
    std::vector<Kept> kept;
    for (std::int32_t index : owner_.freeList) {
      const OwnerEntry& e = owner_.entries[index];
      const model::Occurrence* o = design_.findOccurrence(e.occurrence);
      if (!o) continue;
      // Entries with an inner occurrence keep the inner placement; the others keep the occurrence
      // transform. The destructor restores each one the same way.
      kept.push_back({e, e.inner ? design_.placementOf(e.occurrence, e.inner) : o->transform});
    }
    struct Restore {
      Drag& drag;
      std::vector<Kept>& kept;
      Unknowns unknowns;
      ~Restore() {
        for (const Kept& k : kept) {
          if (k.entry.inner) {
            (void)drag.design_.setInnerPlacement(k.entry.occurrence, k.entry.inner, k.placement);
          } else {
            (void)drag.design_.setOccurrenceTransform(k.entry.occurrence, k.placement);
          }
        }
        // Puts back the unknowns that were current when `clash` was called, not the `x` that was
        // tested.
        drag.owner_.unknowns = std::move(unknowns);
      }
    } restore{*this, kept, owner_.unknowns};
    // The test works on the real design: it writes the trial placements and then asks
    // `contactSetTouches`.
    owner_.unknowns = x;
    PlaceReport scratch;
    owner_.writeBack(scratch);
    return contactSetTouches(design_);
  }

 private:
  model::Design& design_;
  Owner owner_;
  // Stays -1 until `prepare` runs.
  std::int32_t entry_ = -1;
  // Base index into `owner_.unknowns` of the dragged entry's placement, which is 3 translation
  // values followed by 4 quaternion values.
  std::int32_t first_ = 0;
  math::Vector3 local_;
};

// Half the smallest extent of the smallest body involved, never below 0.05 mm.
double contactStep(const model::Design& design, model::OccurrenceId occurrence) {
  const auto& members = design.contactSet;
  // Contact checking applies only when the dragged occurrence is itself a member of a contact set
  // with at least two members.
  if (members.size() < 2 || std::find(members.begin(), members.end(), occurrence) == members.end()) {
    return kNoContact;
  }
  double step = kNoContact;
  for (const model::PlacedOccurrence& placed : design.placedOccurrences()) {
    // A placed occurrence counts when any occurrence on its path is a member, so parts nested
    // under a member are included.
    const bool involved = std::any_of(placed.path.begin(), placed.path.end(), [&](model::OccurrenceId id) {
      return std::find(members.begin(), members.end(), id) != members.end();
    });
    if (!involved) continue;
    const model::Component* component = design.findComponent(placed.component);
    if (!component) continue;
    for (const model::BodyId id : component->bodies) {
      const model::DesignBody* body = design.findBody(id);
      if (!body || body->shape.isEmpty()) continue;
      const math::Bounds3 b = body->shape.bounds();
      const double smallest = std::min({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z});
      // Examples: a 10 x 4 x 2 body gives 1, and a 10 x 4 x 0.02 body gives 0.01, which is raised
      // to 0.05. The smallest result over all involved bodies wins.
      step = std::min(step, std::max(0.05, 0.5 * smallest));
    }
  }
  return step;
}

// Walks from X0 to the accepted unknowns in sub-steps, stopping at the last
// clear placement before a contact. True when it stopped.
bool contactSubSteps(Drag& drag, const Unknowns& x0, double step) {
  Owner& owner = drag.owner();
  const Unknowns xn = owner.unknowns;
  // Distance moved by the grabbed point, not the change in the unknowns. For example, travel 2.3
  // with step 0.5 gives ceil(4.6) = 5 sub-steps.
  const double travel = math::distance(drag.pointAt(xn), drag.pointAt(x0));
  const double wanted = std::ceil(travel / step);
  const std::int64_t k =
      std::clamp<std::int64_t>(std::isfinite(wanted) ? static_cast<std::int64_t>(std::min(wanted, 1e9)) : 1, 1,
                               kMaxContactSubSteps);
  Unknowns good = x0;
  bool stopped = false;
  for (std::int64_t j = 1; j <= k; ++j) {
    owner.unknowns = along(x0, xn, double(j) / double(k));
    // A sub-step that will not settle ends the walk at the last good state and is reported as
    // stopped, just like a clash.
    if (!drag.settles()) {
      stopped = true;
      break;
    }
    if (drag.clash(owner.unknowns)) {
      Unknowns bad = owner.unknowns;
      // Ten halvings of the gap between the last clear state and the clashing one narrow it to
      // 1/1024 of a sub-step. `good` then holds the last settled, clear midpoint.
      for (int b = 0; b < 10; ++b) {
        owner.unknowns = along(bad, good, 0.5);
        if (drag.settles() && !drag.clash(owner.unknowns)) {
          good = owner.unknowns;
        } else {
          bad = owner.unknowns;
        }
      }
      stopped = true;
      break;
    }
    good = owner.unknowns;
  }
  // Leaves the owner at the last clear, settled unknowns. This is `x0` if even the first sub-step
  // failed.
  owner.unknowns = good;
  return stopped;
}

}  // namespace

OccurrenceDragReport dragOccurrence(model::Design& design, model::OccurrenceId occurrence,
                                    const math::Vector3& grabbed, const math::Vector3& to, std::int32_t steps) {
  OccurrenceDragReport report;
  const model::Occurrence* found = design.findOccurrence(occurrence);
  if (!found) {
    report.why = "no such occurrence";
    return report;
  }
  if (found->grounded) {
    report.why = core::quoted(found->name) + " is grounded: it does not move";
    return report;
  }
  Drag drag(design, found->parent);
  Owner& owner = drag.owner();
  drag.prepare(occurrence, grabbed);
  const Unknowns start = owner.unknowns;
  const double step = contactStep(design, occurrence);
  // The joints must hold at the current placements before any drag. On failure the unknowns are
  // put back and nothing is written.
  if (!drag.settles()) {
    owner.unknowns = start;
    report.why = "it cannot be moved: its joints do not hold where things are";
    return report;
  }

  for (std::int32_t i = 0; i < steps; ++i) {
    const math::Vector3 p = drag.point();
    const double d = math::distance(p, to);
    // Stops once the point is within 1e-7 of the target.
    if (d < 1e-7) break;
    const Unknowns dx = drag.direction(to, p);
    const Unknowns x0 = owner.unknowns;
    bool accepted = false;
    // Tries step fractions of 1, 0.5, 0.25, 0.125 and 0.0625; the next halving, 0.03125, ends the
    // loop. A try is kept only if it settles and brings the point more than 1e-9 closer.
    for (double alpha = 1.0; alpha > 0.05; alpha *= 0.5) {
      owner.unknowns = x0;
      for (std::size_t k = 0; k < dx.size(); ++k) owner.unknowns[k] += alpha * dx[k];
      if (drag.settles() && math::distance(drag.point(), to) < d - 1e-9) {
        accepted = true;
        break;
      }
    }
    // No fraction helped, so the drag ends at the last accepted state.
    if (!accepted) {
      owner.unknowns = x0;
      break;
    }
    // `touched` is set whenever the walk stopped early, whether at a clash or at a sub-step that
    // would not settle.
    if (step < kNoContact && contactSubSteps(drag, x0, step)) {
      report.touched = true;
      break;
    }
  }

  // On failure the unknowns are reset to the start and nothing is written back, so the design
  // keeps its placements from before the drag.
  if (!owner.limitPass()) {
    owner.unknowns = start;
    report.why = "it cannot be moved there: the joints do not let it";
    return report;
  }
  owner.writeBack(report.placed);
  report.moved = !report.placed.moved.empty();
  // Measured on the design after write-back, so `missed_by` reflects what was actually stored.
  // `reached` needs a miss below 1e-6.
  const math::Vector3 end = design.findOccurrence(occurrence)->transform.transformPoint(drag.local());
  report.missed_by = math::distance(end, to);
  report.reached = report.missed_by < 1e-6;
  return report;
}

}  // namespace torv::kest::assembly
