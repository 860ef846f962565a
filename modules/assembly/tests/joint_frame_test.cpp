/*
 * Checks how a joint origin becomes a frame, meaning an origin plus X, Y and Z axes, using a
 * fixture of a box and a cylinder. Each test names subshapes of those bodies through Parts, asks
 * jointOriginFrame for one snap kind, and compares the result axis by axis. Refusals are checked
 * by exact error code and message. Two further tests call frameFromPointAndZ directly and check
 * that jointSideFrame carries a side's stored frame up through its occurrence path.
 */
#include "torv/assembly/joint_frame.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::assembly {
namespace {

using math::Vector3;
using model::JointOrigin;
using model::JointOriginKind;
using testing::ok;

// Compares each coordinate on its own and tags a failure with `what`, so the report says which
// vector was off.
void expectNear(Vector3 got, Vector3 want, const char* what, double tolerance = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

void expectFrame(const JointFrame& f, Vector3 origin, Vector3 x, Vector3 y, Vector3 z) {
  expectNear(f.origin, origin, "origin");
  expectNear(f.x, x, "x");
  expectNear(f.y, y, "y");
  expectNear(f.z, z, "z");
}

// A 10 mm box at the origin and a cylinder of radius 2, 6 high, standing on
// (20, 0, 0), both given bodies of the root.
struct Parts {
  model::FeatureRegistry registry;
  model::Design design{registry};
  model::BodyId box;
  model::BodyId cylinder;

  Parts() {
    box = ok(design.addBody(design.root, ok(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Box"));
    cylinder = ok(design.addBody(design.root, ok(geom::makeCylinder(geom::Frame{{20, 0, 0}}, 2, 6)), "Pin"));
  }
  const geom::Body& shape(model::BodyId id) const { return design.findBody(id)->shape; }
  // The first edge (kind 1) or face (kind 0) of the body that `fits`.
  model::SubshapeName pick(model::BodyId body, int kind, const std::function<bool(int)>& fits) const {
    // Kind 0 counts faces and any other kind counts edges. The predicate sees only the index, so
    // it must fetch the geometry itself.
    const int count = kind == 0 ? shape(body).faceCount() : shape(body).edgeCount();
    for (int i = 0; i < count; ++i) {
      if (fits(i)) return ok(design.nameSubshape(body, kind, i));
    }
    // Reached when nothing fits. ADD_FAILURE is non-fatal, so the test goes on with an empty name
    // and later calls fail against that name.
    ADD_FAILURE() << "no such pick";
    return {};
  }
  model::SubshapeName lineEdge(Vector3 start, Vector3 end) const {
    // Matches a straight box edge by both endpoints in the given order. A start and end passed the
    // other way round do not match.
    return pick(box, 1, [&](int i) {
      const geom::EdgeGeometry e = ok(geom::edgeGeometry(shape(box), i));
      return e.curve == geom::CurveKind::line && (e.start - start).length() < 1e-9 && (e.end - end).length() < 1e-9;
    });
  }
  // Matches a face by surface kind and centroid, with a looser tolerance (1e-6) than the edge
  // endpoints (1e-9).
  model::SubshapeName face(model::BodyId body, geom::SurfaceKind surface, Vector3 centroid) const {
    return pick(body, 0, [&](int i) {
      const geom::FaceGeometry f = ok(geom::faceGeometry(shape(body), i));
      return f.surface == surface && (f.centroid - centroid).length() < 1e-6;
    });
  }
  core::Result<JointFrame> frameOf(JointOriginKind kind, std::vector<model::SubshapeName> picks) const {
    JointOrigin origin;
    origin.snap = kind;
    origin.geometry = std::move(picks);
    // Every frame here is resolved in the root component's context.
    return jointOriginFrame(design, design.root, origin);
  }
};

void expectRefused(const core::Result<JointFrame>& r, const std::string& message) {
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::refused);
  EXPECT_EQ(core::errorOf(r).message, message);
}

TEST(JointFrame, MiddleOfAnEdgeAlongWorldXFallsBackToWorldYForX) {
  const Parts p;
  // An edge along world X gives Z = (1,0,0). X cannot lie along Z, so it falls back to world Y,
  // and Y = Z × X = (0,0,1). The origin is the edge's midpoint (5,0,0).
  const JointFrame f = ok(p.frameOf(JointOriginKind::middle, {p.lineEdge({0, 0, 0}, {10, 0, 0})}));
  expectFrame(f, {5, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
}

TEST(JointFrame, OriginKindIsTheIdentityWhateverItsPicks) {
  const Parts p;
  // The origin kind ignores its edge pick and yields the world frame, whose matrix is exactly the
  // identity.
  const JointFrame f = ok(p.frameOf(JointOriginKind::origin, {p.lineEdge({0, 0, 0}, {10, 0, 0})}));
  expectFrame(f, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  EXPECT_TRUE(f.matrix().isIdentity());
}

TEST(JointFrame, CentreOfARimTakesItsFlatFacesNormal) {
  const Parts p;
  // The rim is the circular edge centred at z = 6, the top of a cylinder standing on z = 0 with
  // height 6.
  const model::SubshapeName rim = p.pick(p.cylinder, 1, [&](int i) {
    const geom::EdgeGeometry e = ok(geom::edgeGeometry(p.shape(p.cylinder), i));
    return e.curve == geom::CurveKind::circle && std::abs(e.center.z - 6) < 1e-9;
  });
  const JointFrame f = ok(p.frameOf(JointOriginKind::centre, {rim}));
  expectNear(f.origin, {20, 0, 6}, "origin");
  expectNear(f.z, {0, 0, 1}, "z");
}

TEST(JointFrame, FaceCentreOfACylinderLiesOnItsAxis) {
  const Parts p;
  const model::SubshapeName wall = p.pick(p.cylinder, 0, [&](int i) {
    return ok(geom::faceGeometry(p.shape(p.cylinder), i)).surface == geom::SurfaceKind::cylinder;
  });
  // The wall's centroid lies on the axis halfway up, at (20,0,3). Only |z.z| is checked, so the
  // axis may point up or down.
  const JointFrame f = ok(p.frameOf(JointOriginKind::faceCentre, {wall}));
  expectNear(f.origin, {20, 0, 3}, "origin", 1e-6);
  EXPECT_NEAR(std::abs(f.z.z), 1, 1e-12);
}

TEST(JointFrame, BetweenOppositeFacesIsMidwayAlongTheFirstNormal) {
  const Parts p;
  const model::SubshapeName bottom = p.face(p.box, geom::SurfaceKind::plane, {5, 5, 0});
  const model::SubshapeName top = p.face(p.box, geom::SurfaceKind::plane, {5, 5, 10});
  // Bottom (z = 0) and top (z = 10) give the midpoint z = 5. Z follows the first pick, the bottom,
  // whose normal points down.
  const JointFrame f = ok(p.frameOf(JointOriginKind::betweenFaces, {bottom, top}));
  expectNear(f.origin, {5, 5, 5}, "origin", 1e-6);
  expectNear(f.z, {0, 0, -1}, "z");
}

TEST(JointFrame, EdgesCrossingIsTheMiddleOfTheCommonPerpendicular) {
  const Parts p;
  // The X edge at y = z = 0 and the Y edge at x = 0, z = 10 are skew. Their common perpendicular
  // runs from (0,0,0) to (0,0,10), so its middle is (0,0,5) and Z points along it.
  const JointFrame f = ok(p.frameOf(JointOriginKind::edgesCrossing, {p.lineEdge({0, 0, 0}, {10, 0, 0}),
                                                                     p.lineEdge({0, 0, 10}, {0, 10, 10})}));
  expectNear(f.origin, {0, 0, 5}, "origin");
  expectNear(f.z, {0, 0, 1}, "z");
}

TEST(JointFrame, FixedFrameIsTakenAsStored) {
  const Parts p;
  JointOrigin origin;
  origin.snap = JointOriginKind::fixed;
  // The twelve values read as three rows of a 3×4 matrix. The columns give X (2,0,0), Y (0,1,0), Z
  // (0,0,3) and origin (1,2,3). The unnormalised axes come back unchanged.
  origin.frame = model::RigidFrame{2, 0, 0, 1, 0, 1, 0, 2, 0, 0, 3, 3};
  const JointFrame f = ok(jointOriginFrame(p.design, p.design.root, origin));
  expectFrame(f, {1, 2, 3}, {2, 0, 0}, {0, 1, 0}, {0, 0, 3});
}

TEST(JointFrame, RefusalsNameTheirReason) {
  const Parts p;
  const model::SubshapeName xEdge = p.lineEdge({0, 0, 0}, {10, 0, 0});
  const model::SubshapeName farXEdge = p.lineEdge({0, 10, 10}, {10, 10, 10});
  const model::SubshapeName bottom = p.face(p.box, geom::SurfaceKind::plane, {5, 5, 0});
  const model::SubshapeName wall = p.pick(p.cylinder, 0, [&](int i) {
    return ok(geom::faceGeometry(p.shape(p.cylinder), i)).surface == geom::SurfaceKind::cylinder;
  });
  expectRefused(p.frameOf(JointOriginKind::centre, {xEdge}),
                "its edge is not round: it has no centre (snap to its middle instead)");
  // Both edges run along X, one at y = z = 0 and the other at y = z = 10, so there is no single
  // crossing point.
  expectRefused(p.frameOf(JointOriginKind::edgesCrossing, {xEdge, farXEdge}),
                "its two edges run the same way: they do not cross");
  // The second pick is a face, not an edge.
  expectRefused(p.frameOf(JointOriginKind::edgesCrossing, {xEdge, wall}),
                "where two edges cross needs two straight edges");
  // The cylinder wall is not flat.
  expectRefused(p.frameOf(JointOriginKind::betweenFaces, {bottom, wall}),
                "midway between two faces needs two flat faces that face each other or the same way");
  JointOrigin fixed;
  fixed.snap = JointOriginKind::fixed;
  // The snap is fixed, but no frame was ever set.
  expectRefused(jointOriginFrame(p.design, p.design.root, fixed), "its fixed frame is missing");
  JointOrigin strange;
  // A value outside the enumerators reaches the refusal for an unknown snap.
  strange.snap = static_cast<JointOriginKind>(42);
  expectRefused(jointOriginFrame(p.design, p.design.root, strange), "it has no snap");
}

TEST(JointFrame, PickOfAGoneBodyIsALostReference) {
  Parts p;
  const model::SubshapeName bottom = p.face(p.box, geom::SurfaceKind::plane, {5, 5, 0});
  // The description is taken while the body still exists, because the refusal message is expected
  // to quote it.
  const std::string description = p.design.describeSubshape(bottom);
  ASSERT_TRUE(ok(p.design.removeBody(p.box)));
  expectRefused(p.frameOf(JointOriginKind::faceCentre, {bottom}),
                "its reference is lost: " + description + " is not there");
}

TEST(JointFrame, FromPointAndZKeepsXInThePlaneOfWorldXAndZ) {
  const double s = std::sqrt(0.5);
  // Z is normalised, so (0,0,5) becomes (0,0,1). For Z = (1,0,1), normalised to (s,0,s), X =
  // (s,0,−s) stays in the world XZ plane and Y = Z × X = (0,1,0). A zero Z yields X = (1,0,0) with
  // zero Y and Z.
  expectFrame(frameFromPointAndZ({1, 2, 3}, {0, 0, 5}), {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  expectFrame(frameFromPointAndZ({}, {1, 0, 1}), {}, {s, 0, -s}, {0, 1, 0}, {s, 0, s});
  expectFrame(frameFromPointAndZ({}, {0, 0, 0}), {}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0});
}

TEST(JointFrame, SideFrameIsCarriedUpThroughItsPath) {
  model::FeatureRegistry registry;
  model::Design design(registry);
  const math::Matrix4 move = math::Matrix4::translation({0, 0, 7}) * math::Matrix4::rotationZ(M_PI / 2);
  const model::OccurrenceId arm = ok(design.addComponent(design.root, "Arm", move));
  model::Joint joint;
  joint.component = design.root;
  joint.two.path = {arm};
  joint.two.snap = JointOriginKind::fixed;
  // Side two's stored frame has its origin at (3,0,0) in the arm.
  joint.two.frame = model::RigidFrame{1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1, 0};
  // Side one, left at its defaults, comes out as the identity frame. For side two, a quarter turn
  // takes (3,0,0) to (0,3,0) and the 7 rise gives (0,3,7). X turns to (0,1,0) and Y to (−1,0,0).
  expectFrame(ok(jointSideFrame(design, joint, 1)), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  expectFrame(ok(jointSideFrame(design, joint, 2)), {0, 3, 7}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
}

}  // namespace
}  // namespace torv::kest::assembly
