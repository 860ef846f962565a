#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "acis_reader_pcurves.hpp"
#include "torv/geom/acis.hpp"

namespace torv::geom {
namespace {

using Lines = std::vector<std::string>;
const std::string AcisReadHead = " $-1 -1 $-1 ";

std::string ref(int index) { return "$" + std::to_string(index); }

std::string AcisReadMessage(const core::Result<Body>& r) {
  return core::isError(r) ? core::errorOf(r).message : std::string();
}

double AcisReadVolume(const Body& body) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(body.shape(), props);
  return props.Mass();
}

// SAT records written one by one; `add` answers the new record's index.
struct AcisReadSat {
  Lines records;
  int add(const std::string& type, const std::string& fields) {
    records.push_back(type + AcisReadHead + fields + " #");
    return int(records.size()) - 1;
  }
  void set(int index, const std::string& type, const std::string& fields) {
    records[std::size_t(index)] = type + AcisReadHead + fields + " #";
  }
  [[nodiscard]] Lines lines() const {
    Lines all{"21200 0 1 0"};
    all.insert(all.end(), records.begin(), records.end());
    all.push_back("End-of-ACIS-data");
    return all;
  }
};

using AcisReadPoint = std::array<double, 3>;

std::string AcisReadText(const AcisReadPoint& p) {
  return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

// A closed shell of the box between `low` and `high`; inward-facing when
// `inward`. The shell record must already exist; its faces are chained.
void AcisReadBoxShell(AcisReadSat& sat, int shell, AcisReadPoint low, AcisReadPoint high, bool inward) {
  std::array<int, 8> vertex{};
  std::array<AcisReadPoint, 8> corner{};
  for (int i = 0; i < 8; ++i) {
    corner[std::size_t(i)] = {(i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1], (i & 4) ? high[2] : low[2]};
    const int point = sat.add("point", AcisReadText(corner[std::size_t(i)]));
    vertex[std::size_t(i)] = sat.add("vertex", "$-1 " + ref(point));
  }
  // Corners of each face counter-clockwise seen from outside, with the outward normal.
  const std::vector<std::pair<std::array<int, 4>, AcisReadPoint>> sides = {
      {{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}}, {{0, 1, 5, 4}, {0, -1, 0}},
      {{2, 6, 7, 3}, {0, 1, 0}},  {{0, 4, 6, 2}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}}};
  std::map<std::pair<int, int>, int> edges;
  std::map<int, int> firstCoedge;  // edge -> its first coedge, to pair partners
  int previousFace = -1;
  for (const auto& [c, normal] : sides) {
    const int surface = sat.add("plane-surface", AcisReadText(corner[std::size_t(c[0])]) + " " +
                                                     AcisReadText(normal) + " 1 0 0 forward_v I I I I");
    const int face = sat.add("face", "");
    const int loop = sat.add("loop", "");
    std::array<int, 4> coedges{};
    for (int k = 0; k < 4; ++k) coedges[std::size_t(k)] = sat.add("coedge", "");
    for (int k = 0; k < 4; ++k) {
      // An inward box walks its loops the other way round.
      int a = c[std::size_t(k)];
      int b = c[std::size_t((k + 1) % 4)];
      if (inward) std::swap(a, b);
      const auto key = std::minmax(a, b);
      auto found = edges.find(key);
      if (found == edges.end()) {
        const AcisReadPoint& p = corner[std::size_t(key.first)];
        const AcisReadPoint& q = corner[std::size_t(key.second)];
        const int curve =
            sat.add("straight-curve", AcisReadText(p) + " " +
                                          AcisReadText({q[0] - p[0], q[1] - p[1], q[2] - p[2]}) + " I I");
        const int edge = sat.add("edge", "");
        found = edges.emplace(key, edge).first;
        sat.set(edge, "edge",
                ref(vertex[std::size_t(key.first)]) + " 0 " + ref(vertex[std::size_t(key.second)]) + " 1 " +
                    ref(coedges[std::size_t(k)]) + " " + ref(curve) + " forward @7 unknown");
      }
      const int edge = found->second;
      int partner = -1;
      if (auto f = firstCoedge.find(edge); f != firstCoedge.end()) {
        partner = f->second;
      } else {
        firstCoedge[edge] = coedges[std::size_t(k)];
      }
      const bool reversed = a != key.first;
      sat.set(coedges[std::size_t(k)], "coedge",
              ref(coedges[std::size_t((k + 1) % 4)]) + " " + ref(coedges[std::size_t((k + 3) % 4)]) + " " +
                  ref(partner) + " " + ref(edge) + (reversed ? " reversed " : " forward ") + ref(loop) + " $-1");
      if (partner != -1) {
        // The first coedge learns its partner once the second exists.
        std::string& line = sat.records[std::size_t(partner)];
        const std::string from = " $-1 " + ref(edge) + " ";
        line.replace(line.find(from), from.size(), " " + ref(coedges[std::size_t(k)]) + " " + ref(edge) + " ");
      }
    }
    sat.set(loop, "loop", "$-1 " + ref(coedges[0]) + " " + ref(face));
    sat.set(face, "face",
            "$-1 " + ref(loop) + " " + ref(shell) + " $-1 " + ref(surface) + (inward ? " reversed" : " forward") +
                " single");
    if (previousFace != -1) {
      std::string& line = sat.records[std::size_t(previousFace)];
      const std::string start = "face" + AcisReadHead + "$-1";
      line.replace(0, start.size(), "face" + AcisReadHead + ref(face));
    } else {
      sat.set(shell, "shell", "$-1 $-1 " + ref(face) + " $-1 $" + std::to_string(1));
    }
    previousFace = face;
  }
}

// Body 0, lump 1 and shells from 2 on, one box per entry.
Lines AcisReadBoxes(const std::vector<std::pair<AcisReadPoint, AcisReadPoint>>& boxes) {
  AcisReadSat sat;
  sat.add("body", "$1 $-1 $-1");
  sat.add("lump", "$-1 $2 $0");
  std::vector<int> shells;
  for (std::size_t i = 0; i < boxes.size(); ++i) shells.push_back(sat.add("shell", ""));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    AcisReadBoxShell(sat, shells[i], boxes[i].first, boxes[i].second, i > 0);
    const std::string next = i + 1 < boxes.size() ? ref(shells[i + 1]) : "$-1";
    std::string& line = sat.records[std::size_t(shells[i])];
    line.replace(line.find("shell $-1 -1 $-1 $-1"), 20, "shell $-1 -1 $-1 " + next);
  }
  return sat.lines();
}

const Lines AcisReadBox = AcisReadBoxes({{{0, 0, 0}, {10, 20, 30}}});

TEST(AcisReadBodies, NoModelNoBodyAndWireBodies) {
  auto none = acis::toBody({}, {});
  ASSERT_TRUE(core::isError(none));
  EXPECT_EQ(core::errorOf(none).code, 9);
  EXPECT_EQ(core::errorOf(none).message, "not an ACIS model");

  AcisReadSat point;
  point.add("point", "1 2 3");
  auto noBody = acis::toBody({}, point.lines());
  ASSERT_TRUE(core::isError(noBody));
  EXPECT_EQ(core::errorOf(noBody).code, 10);
  EXPECT_EQ(core::errorOf(noBody).message, "the ACIS model has no body");

  AcisReadSat wire;
  wire.add("body", "$-1 $1 $-1");
  wire.add("wire", "$-1 $-1 $-1");
  auto wired = acis::toBody({}, wire.lines());
  ASSERT_TRUE(core::isError(wired));
  EXPECT_EQ(core::errorOf(wired).code, 5);
  EXPECT_EQ(core::errorOf(wired).message, "ACIS wire bodies are not read yet");

  AcisReadSat bare;
  bare.add("body", "$-1 $-1 $-1");
  auto empty = acis::toBody({}, bare.lines());
  ASSERT_FALSE(core::isError(empty)) << AcisReadMessage(empty);
  EXPECT_TRUE(core::valueOf(empty).isEmpty());
}

TEST(AcisReadBodies, BoxFromSatAndFromSab) {
  const auto sab = acis::satToSab(AcisReadBox);
  ASSERT_TRUE(sab);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> sab;
    Lines sat;
  };
  for (const Case& c : {Case{"SAT", {}, AcisReadBox}, Case{"SAB", *sab, {}},
                        Case{"SAB beside bad SAT", *sab, Lines{"not", "ACIS"}}}) {
    SCOPED_TRACE(c.name);
    auto body = acis::toBody(c.sab, c.sat);
    ASSERT_FALSE(core::isError(body)) << AcisReadMessage(body);
    EXPECT_TRUE(core::valueOf(body).isValid());
    EXPECT_EQ(core::valueOf(body).solidCount(), 1);
    EXPECT_EQ(core::valueOf(body).faceCount(), 6);
    EXPECT_EQ(core::valueOf(body).edgeCount(), 12);
    EXPECT_NEAR(AcisReadVolume(core::valueOf(body)), 6000, 1e-6);
  }
}

TEST(AcisReadBodies, LumpOfTwoClosedShellsIsOneSolidWithAVoid) {
  auto body = acis::toBody({}, AcisReadBoxes({{{0, 0, 0}, {10, 20, 30}}, {{4, 4, 4}, {6, 6, 6}}}));
  ASSERT_FALSE(core::isError(body)) << AcisReadMessage(body);
  EXPECT_TRUE(core::valueOf(body).isValid());
  EXPECT_EQ(core::valueOf(body).solidCount(), 1);
  int shells = 0;
  for (TopExp_Explorer x(core::valueOf(body).shape(), TopAbs_SHELL); x.More(); x.Next()) ++shells;
  EXPECT_EQ(shells, 2);
  EXPECT_NEAR(AcisReadVolume(core::valueOf(body)), 5992, 1e-6);
}

// A flat 2 x 2 control net whose diagonal is 10.
const std::string AcisReadNet = "0 0 0 6 0 0 0 8 0 6 8 0";

Lines AcisReadSingleFace(const std::string& surfaceType, const std::string& surfaceFields) {
  AcisReadSat sat;
  sat.add("body", "$1 $-1 $-1");
  sat.add("lump", "$-1 $2 $0");
  sat.add("shell", "$-1 $-1 $3 $-1 $1");
  sat.add("face", "$-1 $-1 $2 $-1 $4 forward single");
  sat.add(surfaceType, surfaceFields);
  return sat.lines();
}

TEST(AcisReadBodies, LooplessSphereFaceIsASolidEitherRadiusSign) {
  for (const char* radius : {"5", "-5"}) {
    SCOPED_TRACE(radius);
    auto body = acis::toBody(
        {}, AcisReadSingleFace("sphere-surface", std::string("0 0 0 ") + radius + " 1 0 0 0 0 1 forward_v I I I I"));
    ASSERT_FALSE(core::isError(body)) << AcisReadMessage(body);
    EXPECT_TRUE(core::valueOf(body).isValid());
    EXPECT_NEAR(AcisReadVolume(core::valueOf(body)), 523.599, 1e-3);
  }
}

TEST(AcisReadBodies, ExactSplineSurfaceFaceIsASheet) {
  auto body = acis::toBody(
      {}, AcisReadSingleFace("spline-surface", "forward { exact_spl_sur full nubs 1 1 open open none none 2 2 0 1 1 1 "
                                               "0 1 1 1 " + AcisReadNet + " 0 } I I I I"));
  ASSERT_FALSE(core::isError(body)) << AcisReadMessage(body);
  EXPECT_TRUE(core::valueOf(body).isValid());
  EXPECT_EQ(core::valueOf(body).kind(), Body::Kind::surface);
  EXPECT_EQ(core::valueOf(body).faceCount(), 1);
}

// A closed cylinder of radius 2 and height 5: two planes and a side whose
// seam edge is used twice by it; the circles each have one vertex.
TEST(AcisReadBodies, CylinderWithASeamIsASolid) {
  AcisReadSat sat;
  sat.add("body", "$1 $-1 $-1");                                   // 0
  sat.add("lump", "$-1 $2 $0");                                    // 1
  sat.add("shell", "$-1 $-1 $3 $-1 $1");                           // 2
  sat.add("face", "$4 $7 $2 $-1 $6 forward single");               // 3 side
  sat.add("face", "$5 $8 $2 $-1 $9 forward single");               // 4 top
  sat.add("face", "$-1 $10 $2 $-1 $11 forward single");            // 5 bottom
  sat.add("cone-surface", "0 0 0 0 0 1 2 0 0 1 I I 0 1 2 forward I I I I");  // 6
  sat.add("loop", "$-1 $12 $3");                                   // 7
  sat.add("loop", "$-1 $16 $4");                                   // 8
  sat.add("plane-surface", "0 0 5 0 0 1 1 0 0 forward_v I I I I"); // 9
  sat.add("loop", "$-1 $17 $5");                                   // 10
  sat.add("plane-surface", "0 0 0 0 0 -1 1 0 0 forward_v I I I I");  // 11
  // Side loop: bottom circle, seam up, top circle backwards, seam down.
  sat.add("coedge", "$13 $15 $17 $18 forward $7 $-1");             // 12
  sat.add("coedge", "$14 $12 $15 $19 forward $7 $-1");             // 13
  sat.add("coedge", "$15 $13 $16 $20 reversed $7 $-1");            // 14
  sat.add("coedge", "$12 $14 $13 $19 reversed $7 $-1");            // 15
  sat.add("coedge", "$16 $16 $14 $20 forward $8 $-1");             // 16 top
  sat.add("coedge", "$17 $17 $12 $18 reversed $10 $-1");           // 17 bottom
  sat.add("edge", "$21 0 $21 6.28 $12 $23 forward @7 unknown");    // 18 bottom circle
  sat.add("edge", "$21 0 $22 5 $13 $25 forward @7 unknown");       // 19 seam
  sat.add("edge", "$22 0 $22 6.28 $14 $26 forward @7 unknown");    // 20 top circle
  sat.add("vertex", "$18 $24");                                    // 21
  sat.add("vertex", "$20 $27");                                    // 22
  sat.add("ellipse-curve", "0 0 0 0 0 1 2 0 0 1 I I");             // 23
  sat.add("point", "2 0 0");                                       // 24
  sat.add("straight-curve", "2 0 0 0 0 1 I I");                    // 25
  sat.add("ellipse-curve", "0 0 5 0 0 1 2 0 0 1 I I");             // 26
  sat.add("point", "2 0 5");                                       // 27
  auto body = acis::toBody({}, sat.lines());
  ASSERT_FALSE(core::isError(body)) << AcisReadMessage(body);
  EXPECT_TRUE(core::valueOf(body).isValid());
  EXPECT_EQ(core::valueOf(body).faceCount(), 3);
  EXPECT_EQ(core::valueOf(body).edgeCount(), 3);
  EXPECT_NEAR(AcisReadVolume(core::valueOf(body)), 3.14159265358979 * 4 * 5, 1e-3);
}

TEST(AcisReadBodies, GeometryNotReadYetIsRefusedByName) {
  struct Case {
    std::string type;
    std::string fields;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"meshsurf-surface", "", 5, "ACIS meshsurf-surface is not read yet"},
      {"cone-surface", "0 0 0 0 0 1 1 0 0 0.5 I I 0.6 0.8 1 forward I I I I", 5,
       "ACIS elliptical cone is not read yet"},
      {"plane-surface", "0 0 0 0 0 0 1 0 0 forward_v I I I I", 10, "bad plane-surface"},
      {"sphere-surface", "0 0 0 0 1 0 0 0 0 1 forward_v I I I I", 10, "bad sphere-surface"},
      {"torus-surface", "0 0 0 0 0 1 -3 3 1 0 0 forward_v I I I I", 10, "bad torus-surface"},
      {"spline-surface", "forward { exact_spl_sur full nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 " + AcisReadNet + " 0.05 } I I I I",
       5, "ACIS spline surface stored only to within 0.05 of the true one (exact_spl_sur) is not read yet"},
      {"spline-surface", "forward { exact_spl_sur full nubs 1 26 open open none none 2 2 0 1 1 1 0 1 1 1 " + AcisReadNet + " 0 } I I I I",
       5, "ACIS spline surface without its B-spline (exact_spl_sur) is not read yet"},
      {"spline-surface", "forward I I I I", 5, "ACIS spline surface without its B-spline (?) is not read yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.fields);
    auto body = acis::toBody({}, AcisReadSingleFace(c.type, c.fields));
    ASSERT_TRUE(core::isError(body));
    EXPECT_EQ(core::errorOf(body).code, c.code);
    EXPECT_EQ(core::errorOf(body).message, c.message);
  }
}

TEST(AcisReadBodies, SelfNamedLoopIsRefusedAtOnce) {
  AcisReadSat sat;
  sat.add("body", "$1 $-1 $-1");
  sat.add("lump", "$-1 $2 $0");
  sat.add("shell", "$-1 $-1 $3 $-1 $1");
  sat.add("face", "$-1 $5 $2 $-1 $4 forward single");
  sat.add("plane-surface", "0 0 0 0 0 1 1 0 0 forward_v I I I I");
  sat.add("loop", "$5 $-1 $3");
  auto body = acis::toBody({}, sat.lines());
  ASSERT_TRUE(core::isError(body));
  EXPECT_EQ(core::errorOf(body).code, 10);
  EXPECT_EQ(core::errorOf(body).message, "bad ACIS loop");
}

// One edge on a line between two points, reached through a face's loop.
Lines AcisReadEdgeModel(const std::string& edgeType, const std::string& tail, double endX,
                        const std::string& curveType = "straight-curve", const std::string& curve = "0 0 0 1 0 0 I I") {
  AcisReadSat sat;
  sat.add("body", "$1 $-1 $-1");                          // 0
  sat.add("lump", "$-1 $2 $0");                           // 1
  sat.add("shell", "$-1 $-1 $3 $-1 $1");                  // 2
  sat.add("face", "$-1 $5 $2 $-1 $4 forward single");     // 3
  sat.add("plane-surface", "0 0 0 0 0 1 1 0 0 forward_v I I I I");  // 4
  sat.add("loop", "$-1 $6 $3");                           // 5
  sat.add("coedge", "$6 $6 $-1 $7 forward $5 $-1");       // 6
  sat.add(edgeType, "$8 0 $9 1 $6 $12 forward @7 unknown" + tail);  // 7
  sat.add("vertex", "$7 $10");                            // 8
  sat.add("vertex", "$7 $11");                            // 9
  sat.add("point", "0 0 0");                              // 10
  sat.add("point", std::to_string(endX) + " 0 0");        // 11
  sat.add(curveType, curve);                              // 12
  return sat.lines();
}

TEST(AcisReadEdges, EdgeAgainstItsLineIsRefused) {
  auto body = acis::toBody({}, AcisReadEdgeModel("edge", "", -5));
  ASSERT_TRUE(core::isError(body));
  EXPECT_EQ(core::errorOf(body).code, 10);
  EXPECT_EQ(core::errorOf(body).message, "ACIS edge runs against its curve");
}

TEST(AcisReadEdges, HelixWithoutARangeIsRefused) {
  auto body = acis::toBody({}, AcisReadEdgeModel("edge", "", 5, "intcurve-curve",
                                                 "forward { helix_int_cur 0 I I 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 } I I"));
  ASSERT_TRUE(core::isError(body));
  EXPECT_EQ(core::errorOf(body).code, 5);
  EXPECT_EQ(core::errorOf(body).message, "ACIS spline edge without its B-spline (helix_int_cur) is not read yet");
}

TEST(AcisReadEdges, TedgeToleranceIsKept) {
  // The box with every edge a "tedge-edge" whose last number is 0.01.
  Lines box = AcisReadBox;
  for (std::string& line : box)
    if (line.rfind("edge ", 0) == 0) line = "tedge-" + line.substr(0, line.size() - 2) + " 0.01 #";
  auto body = acis::toBody({}, box);
  ASSERT_FALSE(core::isError(body)) << AcisReadMessage(body);
  double least = 1;
  for (TopExp_Explorer x(core::valueOf(body).shape(), TopAbs_EDGE); x.More(); x.Next())
    least = std::min(least, BRep_Tool::Tolerance(TopoDS::Edge(x.Current())));
  EXPECT_GE(least, 0.01);
  EXPECT_NEAR(AcisReadVolume(core::valueOf(body)), 6000, 1e-6);
}

// The box with its first face coloured by index and true colour and its
// first edge marked not to merge.
TEST(AcisReadColors, FaceColoursAndNoMergeMarksReachTheBody) {
  Lines box = AcisReadBox;
  box.pop_back();  // the end marker
  const int first = int(box.size()) - 1;
  box.push_back("color-adesk-attrib $-1 -1 $" + std::to_string(first + 1) + " $-1 1 #");
  box.push_back("truecolor-adesk-attrib $-1 -1 $-1 $-1 " + std::to_string(-0x1000000 + 0x00FF00) + " #");
  box.push_back("no_merge_attribute-st-attrib $-1 -1 $-1 $-1 #");
  box.push_back("End-of-ACIS-data");
  bool faceDone = false;
  bool edgeDone = false;
  for (std::string& line : box) {
    if (!faceDone && line.rfind("face ", 0) == 0) {
      line.replace(5, 3, ref(first));
      faceDone = true;
    } else if (!edgeDone && line.rfind("edge ", 0) == 0) {
      line.replace(5, 3, ref(first + 2));
      edgeDone = true;
    }
  }
  auto read = acis::toBody({}, box);
  ASSERT_FALSE(core::isError(read)) << AcisReadMessage(read);
  const Body& body = core::valueOf(read);
  ASSERT_EQ(body.faceTags().size(), 6u);
  int coloured = 0;
  for (const SubshapeTag& tag : body.faceTags()) {
    if (!tag) continue;
    ++coloured;
    EXPECT_EQ(tag->colorIndex, 1u);
    EXPECT_EQ(tag->rgb, std::optional<std::uint32_t>(0x00FF00));
  }
  EXPECT_EQ(coloured, 1);
  EXPECT_EQ(body.markers().size(), 1u);
  EXPECT_NEAR(AcisReadVolume(body), 6000, 1e-6);
}

TEST(AcisReadColors, NoAttributesLeaveNoTags) {
  auto read = acis::toBody({}, AcisReadBox);
  ASSERT_FALSE(core::isError(read)) << AcisReadMessage(read);
  for (const SubshapeTag& tag : core::valueOf(read).faceTags()) EXPECT_FALSE(tag);
  EXPECT_TRUE(core::valueOf(read).markers().empty());
}

// A degree-1 curve over `knots` equal spans.
Handle(Geom2d_BSplineCurve) AcisReadPolyline(int knots) {
  TColgp_Array1OfPnt2d poles(1, knots);
  TColStd_Array1OfReal values(1, knots);
  TColStd_Array1OfInteger mults(1, knots);
  for (int i = 1; i <= knots; ++i) {
    poles.SetValue(i, gp_Pnt2d(i, (i % 2) * 0.5));
    values.SetValue(i, i - 1);
    mults.SetValue(i, i == 1 || i == knots ? 2 : 1);
  }
  return new Geom2d_BSplineCurve(poles, values, mults, 1);
}

TEST(AcisReadPcurves, FewKnotsAreRefinedManyAreKept) {
  const std::vector<std::pair<int, int>> cases = {{2, 5}, {5, 17}, {16, 31}, {17, 17}};
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    auto refined = Handle(Geom2d_BSplineCurve)::DownCast(acis::reading::withRefinedKnots(AcisReadPolyline(before), 16));
    ASSERT_FALSE(refined.IsNull());
    EXPECT_EQ(refined->NbKnots(), after);
  }
}

// A cubic 1e-4 off the line where the planes z = 0 and y = 0 meet.
Handle(Geom_Curve) AcisReadNearAxis() {
  TColgp_Array1OfPnt poles(1, 4);
  for (int i = 1; i <= 4; ++i) poles.SetValue(i, gp_Pnt(i - 1, 0, i == 2 || i == 3 ? 1e-4 : 0));
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0);
  knots.SetValue(2, 1);
  TColStd_Array1OfInteger mults(1, 2);
  mults.SetValue(1, 4);
  mults.SetValue(2, 4);
  return new Geom_BSplineCurve(poles, knots, mults, 3);
}

TEST(AcisReadPcurves, ApproximateIntersectionIsRefitOntoBothSurfaces) {
  Handle(Geom_Surface) floor = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  Handle(Geom_Surface) wall = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0));
  const auto refit = acis::reading::refitOnto(AcisReadNearAxis(), 0, 1, floor, wall);
  ASSERT_TRUE(refit);
  EXPECT_EQ(refit->second, 1e-6);
  for (double t : {0.0, 0.3, 0.5, 1.0}) {
    const gp_Pnt p = refit->first->Value(refit->first->FirstParameter() +
                                         t * (refit->first->LastParameter() - refit->first->FirstParameter()));
    EXPECT_NEAR(p.Y(), 0, 1e-9);
    EXPECT_NEAR(p.Z(), 0, 1e-9);
  }
  // Tangent surfaces have no single line to move onto.
  EXPECT_FALSE(acis::reading::refitOnto(AcisReadNearAxis(), 0, 1, floor, floor));
}

}  // namespace
}  // namespace torv::geom
