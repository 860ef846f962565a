#pragma once

#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "fixtures.hpp"
#include "torv/features/finishing.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features::testing {

// A bench that knows the finishing types and keeps what each compute
// returned last, so that tests see a refusal's code as well as its text.
struct FinishBench : Bench {
  core::Result<bool> last = true;
  // Set by `runCancelled`: the regeneration counts as cancelled from the
  // moment a compute starts, so the compute sees it after its first step.
  bool cancelInside = false;
  std::atomic<bool> cancelling{false};

  FinishBench() {
    for (model::FeatureType (*type)() : {deleteFacesType, moveFacesType, offsetFacesType, replaceFaceType, filletType,
                                         chamferType, draftType, shellType}) {
      model::FeatureType t = type();
      t.compute = [this, inner = std::move(t.compute)](RegenContext& c) {
        if (cancelInside) cancelling = true;
        last = inner(c);
        return last;
      };
      auto added = registry.add(std::move(t));
      EXPECT_FALSE(core::isError(added)) << core::errorOf(added).message;
    }
  }

  // Stores the value as it stands, bypassing what adding a feature checks.
  void store(FeatureId f, std::string_view key, model::FeatureInputValue value) {
    design->feature(f)->inputs.insert_or_assign(std::string(key), std::move(value));
  }
  const model::Feature& rerun(FeatureId f) {
    model::regenerate(*design, {.forceAll = true, .threads = 1});
    return *design->feature(f);
  }
  // A cancelled regeneration keeps nothing; what the compute returned shows
  // where it stopped.
  void runCancelled() {
    cancelInside = true;
    model::regenerate(*design, {.cancel = [this] { return cancelling.load(); }, .forceAll = true, .threads = 1});
  }

  // The first flat face of the body whose outward normal is `normal` and,
  // when `through` is given, whose plane holds that point.
  std::int32_t faceIndex(BodyId body, math::Vector3 normal, std::optional<math::Vector3> through = {}) {
    const geom::Body& shape = shapeOf(body);
    for (int i = 0; i < shape.faceCount(); ++i) {
      auto described = geom::faceGeometry(shape, i);
      if (core::isError(described)) continue;
      const geom::FaceGeometry& g = core::valueOf(described);
      if (g.surface != geom::SurfaceKind::plane || math::distance(g.axis, normal) > 1e-9) continue;
      if (!through || std::abs(math::dot(g.centroid - *through, normal)) < 1e-9) return i;
    }
    ADD_FAILURE() << "no such face";
    return -1;
  }
  model::SubshapeName faceName(BodyId body, math::Vector3 normal, std::optional<math::Vector3> through = {}) {
    return name(body, 0, faceIndex(body, normal, through));
  }
  // The edge shared by the faces with the two normals.
  model::SubshapeName edgeName(BodyId body, math::Vector3 n1, math::Vector3 n2) {
    const geom::Body& shape = shapeOf(body);
    const int f1 = faceIndex(body, n1), f2 = faceIndex(body, n2);
    for (int e : geom::faceEdges(shape, f1)) {
      for (int f : geom::edgeFaces(shape, e))
        if (f == f2) return name(body, 1, e);
    }
    ADD_FAILURE() << "the faces share no edge";
    return {};
  }
};

// The feature ended in error with the message, and its compute refused with
// the code.
inline void expectFeatureRefused(const FinishBench& b, const model::Feature& f, int code, const std::string& message) {
  EXPECT_EQ(f.health, model::FeatureHealth::error);
  EXPECT_EQ(f.message, message);
  expectRefusal(b.last, code, message);
}

inline void expectFeatureOk(const model::Feature& f) {
  EXPECT_TRUE(f.health == model::FeatureHealth::ok || f.health == model::FeatureHealth::warning) << f.message;
}

inline void expectBox(const math::Bounds3& got, math::Vector3 min, math::Vector3 max, double tolerance = 1e-6) {
  expectNear(got.min, min, "min", tolerance);
  expectNear(got.max, max, "max", tolerance);
}

}  // namespace torv::kest::features::testing
