/*
 * Tests the text parsers for picture settings. cameraNamed takes a view word or an "x,y,z"
 * direction and gives a ViewCamera. styleNamed takes a visual style word, and sectionNamed takes a
 * plane, an optional distance and a side. Every refusal has code refused and a message that quotes
 * the text, so expectRefused compares both. The last test pins the ImageOptions defaults.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "torv/view/image_options.hpp"
#include "torv/view/picture_names.hpp"

namespace torv::kest::view {
namespace {

using math::Vector3;

// This is the tail of a camera refusal, which comes after the quoted text.
const std::string kNoView =
    " (there are: top, bottom, front, back, left, right, iso, swiso, seiso, neiso, nwiso, or a direction as "
    "\"x,y,z\").";
// This is the tail of a section refusal, which comes after the quoted text.
const std::string kNotASection =
    " is not a section: write a plane (xy, xz or yz), then if wanted @ and its distance from the origin in "
    "millimetres, with - before it all to cut away the other side: xy, yz@12.5, -xz@-3.";

template <class T>
void expectRefused(const core::Result<T>& r, const std::string& message) {
  // A failed ASSERT returns only from this helper, so the calling loop carries on.
  ASSERT_TRUE(core::isError(r)) << message;
  EXPECT_EQ(core::errorOf(r).code, core::code::refused);
  EXPECT_EQ(core::errorOf(r).message, message);
}

TEST(CameraNamed, NamedViewsInAnyCase) {
  const struct {
    const char* text;
    Vector3 eye, up;
  } cases[] = {
      {"TOP", {0, 0, 1}, {0, 1, 0}},      {"Top", {0, 0, 1}, {0, 1, 0}},       {"top", {0, 0, 1}, {0, 1, 0}},
      {"bottom", {0, 0, -1}, {0, 1, 0}},  {"front", {0, -1, 0}, {0, 0, 1}},    {"back", {0, 1, 0}, {0, 0, 1}},
      {"left", {-1, 0, 0}, {0, 0, 1}},    {"right", {1, 0, 0}, {0, 0, 1}},     {"iso", {1, -1, 1}, {0, 0, 1}},
      {"swiso", {-1, -1, 1}, {0, 0, 1}},  {"SEISO", {1, -1, 1}, {0, 0, 1}},    {"neiso", {1, 1, 1}, {0, 0, 1}},
      {"nwiso", {-1, 1, 1}, {0, 0, 1}},
  };
  // Names match in any case. Top and bottom take +y as up and the rest take +z. The eye is not
  // normalised, so iso is (1,-1,1), the same as seiso. The target is the origin and the projection
  // is orthographic with focal length 50.
  for (const auto& c : cases) {
    const auto r = cameraNamed(c.text);
    ASSERT_FALSE(core::isError(r)) << c.text;
    const math::ViewCamera& camera = core::valueOf(r);
    EXPECT_EQ(camera.eye, c.eye) << c.text;
    EXPECT_EQ(camera.up, c.up) << c.text;
    EXPECT_EQ(camera.target, Vector3{});
    EXPECT_FALSE(camera.perspective);
    EXPECT_EQ(camera.focalLength, 50);
  }
}

TEST(CameraNamed, DirectionsAreTakenUnchanged) {
  const struct {
    const char* text;
    Vector3 eye, up;
  } cases[] = {
      {"1,1,1", {1, 1, 1}, {0, 0, 1}},
      {" 1 , 1 , 1 ", {1, 1, 1}, {0, 0, 1}},
      {"\t+1,\n-2.5e1 ,3", {1, -25, 3}, {0, 0, 1}},
      {"0,0,-2", {0, 0, -2}, {0, 1, 0}},
      {"1e-10,0,1", {1e-10, 0, 1}, {0, 1, 0}},  // within 1e-9 of its length: along z
      {"1e-8,0,1", {1e-8, 0, 1}, {0, 0, 1}},
  };
  // The direction becomes the eye as written, without normalising. Whitespace around numbers,
  // signs and exponents is accepted. A direction along z, such as 0,0,-2, takes +y as up instead
  // of +z.
  for (const auto& c : cases) {
    const auto r = cameraNamed(c.text);
    ASSERT_FALSE(core::isError(r)) << c.text;
    EXPECT_EQ(core::valueOf(r).eye, c.eye) << c.text;
    EXPECT_EQ(core::valueOf(r).up, c.up) << c.text;
  }
}

TEST(CameraNamed, EverythingElseIsRefusedQuotingTheText) {
  expectRefused(cameraNamed(" top"),
                "There is no view \" top\" (there are: top, bottom, front, back, left, right, iso, swiso, seiso, "
                "neiso, nwiso, or a direction as \"x,y,z\").");
  // Refused: padded names, trailing junk, two or four components, a zero or tiny vector such as
  // 1e-10,0,0, nan, inf and overflowing numbers, a doubled sign, a space inside a number, and
  // empty text.
  for (const char* text : {" top", "top ", "1,1,1x", "1,1,", "1,1", "1,1,1,1", "0,0,0", "1e-10,0,0", "nan,0,1",
                           "1e999,0,0", "inf,0,0", "1 2,3,4", "", "++1,0,0", "x,y,z"}) {
    SCOPED_TRACE(text);
    expectRefused(cameraNamed(text), std::string("There is no view \"") + text + "\"" + kNoView);
  }
}

TEST(StyleNamed, WordsInAnyCase) {
  const struct {
    const char* text;
    Style style;
  } cases[] = {
      {"shaded", Style::shaded},
      {"Shaded With Edges", Style::shadedEdges},
      {"SHADED_EDGES", Style::shadedEdges},
      {"hidden", Style::hidden},
      {"Hidden_Line", Style::hidden},
      {"wireframe", Style::wireframe},
      {"shaded_hidden_edges", Style::shadedHiddenEdges},
      {"wireframe_hidden_dashed", Style::wireframeHiddenDashed},
  };
  // Any case is accepted, with underscores or single spaces between words, as well as the aliases
  // "Shaded With Edges" and "Hidden_Line".
  for (const auto& c : cases) {
    const auto r = styleNamed(c.text);
    ASSERT_FALSE(core::isError(r)) << c.text;
    EXPECT_EQ(core::valueOf(r), c.style) << c.text;
  }
}

TEST(StyleNamed, OtherWordsAreRefused) {
  // "hidden line" is refused even though "Hidden_Line" is accepted, and so are a double space, a
  // leading space, a prefix and empty text.
  for (const char* text : {"hidden line", "shaded  with edges", " shaded", "shade", ""}) {
    SCOPED_TRACE(text);
    expectRefused(styleNamed(text), std::string("There is no visual style \"") + text +
                                        "\" (there are: shaded, shaded_edges, shaded_hidden_edges, wireframe, "
                                        "wireframe_hidden_dashed, hidden).");
  }
}

TEST(SectionNamed, PlanesDistancesAndTheSideCutAway) {
  const struct {
    const char* text;
    Vector3 point, normal;
  } cases[] = {
      {"xy", {0, 0, 0}, {0, 0, 1}},        {"xy@5", {0, 0, 5}, {0, 0, 1}},
      {"-xy@5", {0, 0, 5}, {0, 0, -1}},    {"yz@12.5", {12.5, 0, 0}, {1, 0, 0}},
      {"-xz@-3", {0, -3, 0}, {0, -1, 0}},  {"xz@+2", {0, 2, 0}, {0, 1, 0}},
      {"xy@ 1e1", {0, 0, 10}, {0, 0, 1}},
  };
  // The plane gives the normal (xy gives z, xz gives y, yz gives x) and the distance moves the
  // point along it. A leading - flips only the normal. After @, a + sign and whitespace before the
  // number are accepted. Every section is capped in 0xC8553D.
  for (const auto& c : cases) {
    const auto r = sectionNamed(c.text);
    ASSERT_FALSE(core::isError(r)) << c.text;
    const Section& s = core::valueOf(r);
    EXPECT_EQ(s.point, c.point) << c.text;
    EXPECT_EQ(s.normal, c.normal) << c.text;
    EXPECT_TRUE(s.capped);
    EXPECT_EQ(s.capColor, 0xC8553Du);
  }
}

TEST(SectionNamed, OtherTextsAreRefusedQuotingTheWholeText) {
  expectRefused(sectionNamed("xy@5mm"),
                "\"xy@5mm\" is not a section: write a plane (xy, xz or yz), then if wanted @ and its distance from "
                "the origin in millimetres, with - before it all to cut away the other side: xy, yz@12.5, -xz@-3.");
  // Refused: upper-case planes, a reversed name such as zx, a missing @ or number, units, trailing
  // space, a doubled -, and non-finite or overflowing distances.
  for (const char* text : {"XY", "x", "-", "", "-x", "xy@", "xy5", "xy@5mm", "xy@inf", "xy@nan", "zx", "xy@5 ",
                           "--xy", "xy@1e999"}) {
    SCOPED_TRACE(text);
    expectRefused(sectionNamed(text), std::string("\"") + text + "\"" + kNotASection);
  }
}

TEST(ImageOptions, DefaultsAskForAnIsoPictureShadedWithEdges) {
  const ImageOptions o;
  // The default view is one of the camera words above.
  EXPECT_EQ(o.view, "iso");
  EXPECT_EQ(o.style, Style::shadedEdges);
  EXPECT_EQ(o.width, 1200);
  EXPECT_EQ(o.height, 800);
  EXPECT_EQ(o.background, 0xFFFFFFu);
  EXPECT_FALSE(o.transparent);
  EXPECT_EQ(o.quality, 90);
  EXPECT_EQ(o.margin, 0.06);
  EXPECT_FALSE(o.scene.section);
  EXPECT_EQ(o.scene.analysis.kind, Analysis::none);
  EXPECT_EQ(o.scene.analysis.direction, (Vector3{0, 0, 1}));
  EXPECT_EQ(o.scene.analysis.angle, 0.05235987755982988);
  EXPECT_EQ(o.scene.analysis.radius, 1.0);
  EXPECT_EQ(o.scene.analysis.stripes, 24);
  EXPECT_FALSE(o.scene.focusComponent);
  EXPECT_EQ(o.scene.ghostOpacity, 0.3);
  EXPECT_EQ(o.scene.explodedView, 0u);
  EXPECT_FALSE(o.scene.showWorkGeometry);
  EXPECT_FALSE(o.scene.showThreads);
}

}  // namespace
}  // namespace torv::kest::view
