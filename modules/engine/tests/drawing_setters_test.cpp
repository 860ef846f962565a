/*
 * Tests Drawing's one-value setters and its real-valued system variables. The tests check that
 * modificationCount rises only when a stored value really changes. They also check that each
 * variable name is read and written through the store that owns it: the drawing's integers, the
 * drawing's reals, the process-wide variables, or the current dimension or multileader style.
 * processVariables() is shared by the whole test program, so SettersRestoreReal puts one
 * process-wide real back when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "torv/engine/drawing.hpp"
#include "torv/engine/system_variables.hpp"

namespace torv::engine {
namespace {

const double kSettersNan = std::numeric_limits<double>::quiet_NaN();

// The store is shared by the whole test program: put a real back as it was.
class SettersRestoreReal {
 public:
  // Records the value before the test changes it. If none was set, was_ stays empty and the
  // destructor leaves the variable alone.
  explicit SettersRestoreReal(std::string name) : name_(std::move(name)), was_(processVariables().realValue(name_)) {}
  ~SettersRestoreReal() {
    if (was_) processVariables().setReal(name_, *was_);
  }

 private:
  std::string name_;
  std::optional<double> was_;
};

TEST(RealVariables, UnitsVariablesRoundHalfAwayFromZeroIntoTheIntegerStore) {
  Drawing d;
  // 2.5 rounds to 3, goes to the integer store, and reads back as 3.0 through either getter.
  d.setRealVariable("LUPREC", 2.5);
  EXPECT_EQ(d.realVariable("LUPREC"), 3.0);
  EXPECT_EQ(d.intVariable("LUPREC"), 3);
  d.setRealVariable("LUPREC", -2.5);  // -3, clamped by the integer store
  EXPECT_EQ(d.realVariable("LUPREC"), 0.0);
  // The value is stored only as an integer, so the real map has no entry for it and
  // hasRealVariable reports false.
  EXPECT_FALSE(d.realVariables.contains("LUPREC"));
  EXPECT_FALSE(d.hasRealVariable("LUPREC"));
  // Both sets changed the stored integer, from 4 to 3 and then to 0.
  EXPECT_EQ(d.modificationCount, 2u);
}

TEST(RealVariables, ApplicationVariablesNeverCountAndTellTheListenerOnlyOfChanges) {
  SettersRestoreReal restore("APERTURE");
  int heard = 0;
  // The listener is cleared before the assertions so the lambda, which holds a reference to the
  // local heard, is not left registered.
  processVariables().setListener([&heard] { ++heard; });
  Drawing d;
  d.setRealVariable("APERTURE", 12.5);
  const int afterFirst = heard;
  d.setRealVariable("APERTURE", 12.5);
  processVariables().setListener({});
  // Setting the same value again does not call the listener.
  EXPECT_EQ(heard, afterFirst);
  EXPECT_EQ(d.realVariable("APERTURE"), 12.5);
  EXPECT_TRUE(d.hasRealVariable("APERTURE"));
  EXPECT_FALSE(d.realVariables.contains("APERTURE"));
  // Process-wide variables are not drawing content, so neither set is counted.
  EXPECT_EQ(d.modificationCount, 0u);
}

TEST(RealVariables, ANewEntryCountsOnceEvenWhenZero) {
  Drawing d;
  EXPECT_FALSE(d.hasRealVariable("MYREAL"));
  // An unknown name reads as 0 until it is set.
  EXPECT_EQ(d.realVariable("MYREAL"), 0.0);
  d.setRealVariable("MYREAL", 0);
  // Setting 0 still counts once because it creates the entry.
  EXPECT_EQ(d.modificationCount, 1u);
  d.setRealVariable("MYREAL", 0);
  EXPECT_EQ(d.modificationCount, 1u);
  EXPECT_TRUE(d.hasRealVariable("MYREAL"));
  d.setRealVariable("MYREAL", kSettersNan);
  d.setRealVariable("MYREAL", kSettersNan);  // NaN never equals itself
  // 1 for the new entry plus 1 for each of the two NaN sets gives 3.
  EXPECT_EQ(d.modificationCount, 3u);
}

TEST(RealVariables, TilemodeAndCtabAreDrawingRealsThatNeverCount) {
  Drawing d;
  d.setRealVariable("TILEMODE", 0);
  d.setRealVariable("CTAB", 2);
  EXPECT_EQ(d.realVariables.at("TILEMODE"), 0.0);
  EXPECT_EQ(d.realVariables.at("CTAB"), 2.0);
  // These go straight into the drawing's real map, yet neither set is counted.
  EXPECT_EQ(d.modificationCount, 0u);
}

TEST(RealVariables, PresenceFollowsTheStoreThatOwnsTheName) {
  Drawing d;
  // "none" is not a style in either table, so neither style table has a current record.
  d.mleaderStyles.setCurrentName("none");
  d.dimStyles.setCurrentName("none");
  EXPECT_TRUE(d.hasRealVariable("MLEADERSCALE"));
  EXPECT_TRUE(d.hasRealVariable("DIMSCALE"));
  // Names are matched case-sensitively, so the lowercase forms are not found.
  EXPECT_FALSE(d.hasRealVariable("dimscale"));
  EXPECT_FALSE(d.hasRealVariable("mleaderscale"));
  // LUNITS is held as an integer, so it does not count as a real variable.
  EXPECT_FALSE(d.hasRealVariable("LUNITS"));
  EXPECT_TRUE(d.hasRealVariable("LTSCALE"));
  d.setRealVariable("MLEADERSCALE", 3);
  // With no current multileader style, the set has no effect and the read falls back to 1.0.
  EXPECT_EQ(d.realVariable("MLEADERSCALE"), 1.0);
  EXPECT_FALSE(d.realVariables.contains("MLEADERSCALE"));
}

TEST(RealVariables, DimensionRealsCountOnlyWhenTheEffectiveValueChanges) {
  Drawing d;
  d.setRealVariable("DIMSCALE", 1.0);
  // 1.0 equals the current effective value, so nothing is counted.
  EXPECT_EQ(d.modificationCount, 0u);
  d.setRealVariable("DIMSCALE", 2.0);
  EXPECT_EQ(d.realVariable("DIMSCALE"), 2.0);
  // The style record keeps 1.0, so the new 2.0 is held apart from the style itself.
  EXPECT_EQ(d.dimStyles.current()->scaleFactor, 1.0);
  EXPECT_EQ(d.modificationCount, 1u);
}

TEST(DrawingSetters, EachSettingCountsOnlyARealChange) {
  const struct {
    const char* what;
    std::function<void(Drawing&)> set;
    std::function<bool(const Drawing&)> holds;
  } cases[] = {
      {"title", [](Drawing& d) { d.setTitle("T"); }, [](const Drawing& d) { return d.title == "T"; }},
      {"author", [](Drawing& d) { d.setAuthor("A"); }, [](const Drawing& d) { return d.author == "A"; }},
      {"subject", [](Drawing& d) { d.setSubject("S"); }, [](const Drawing& d) { return d.subject == "S"; }},
      {"keywords", [](Drawing& d) { d.setKeywords("K"); }, [](const Drawing& d) { return d.keywords == "K"; }},
      {"base point", [](Drawing& d) { d.setBasePoint({1, 2}); },
       [](const Drawing& d) { return d.basePoint == math::Vector2{1, 2}; }},
      {"snap base", [](Drawing& d) { d.setSnapBase({0, 3}); },
       [](const Drawing& d) { return d.snapBase == math::Vector2{0, 3}; }},
      {"lower limits", [](Drawing& d) { d.setLimitsLower({-1, 0}); },
       [](const Drawing& d) { return d.limitsLower == math::Vector2{-1, 0}; }},
      {"upper limits", [](Drawing& d) { d.setLimitsUpper({420, 300}); },
       [](const Drawing& d) { return d.limitsUpper == math::Vector2{420, 300}; }},
      {"limit check", [](Drawing& d) { d.setLimitCheck(true); }, [](const Drawing& d) { return d.limitsCheck; }},
      {"colour", [](Drawing& d) { d.setCurrentColor(Color::fromIndex(3)); },
       [](const Drawing& d) { return d.currentColor == Color::fromIndex(3); }},
      {"ortho origin", [](Drawing& d) { d.setUcsOrthoOrigin(6, {0, 0, 1}); },
       [](const Drawing& d) { return d.ucsOrthoOrigins[6] == math::Vector3{0, 0, 1}; }},
  };
  // Each case must count once when its value first changes and not again when the same value is
  // set a second time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    c.set(d);
    EXPECT_TRUE(c.holds(d));
    EXPECT_EQ(d.modificationCount, 1u);
    c.set(d);
    EXPECT_EQ(d.modificationCount, 1u);
  }
}

TEST(DrawingSetters, UnchangedValuesDoNotCount) {
  Drawing d;
  // Each value equals a new drawing's default, for example upper limits of 420 × 297 and a ByLayer
  // colour.
  d.setTitle("");
  d.setBasePoint({0, 0});
  d.setLimitsUpper({420, 297});
  d.setLimitCheck(false);
  d.setCurrentColor(Color::byLayer());
  d.setUcsOrthoOrigin(1, {0, 0, 0});
  d.setCurrentUcs(d.modelUcs);
  EXPECT_EQ(d.modificationCount, 0u);
}

TEST(DrawingSetters, ANanCoordinateAlwaysDiffers) {
  Drawing d;
  d.setBasePoint({kSettersNan, 0});
  d.setBasePoint({kSettersNan, 0});
  // A NaN coordinate never equals itself, so both sets count.
  EXPECT_EQ(d.modificationCount, 2u);
  EXPECT_TRUE(std::isnan(d.basePoint.x));
}

TEST(DrawingSetters, ColoursCompareOnlyTheBytesTheirMethodUses) {
  Drawing d;
  Color layerRed = Color::byLayer();
  // For a ByLayer colour the green and blue bytes are not compared.
  layerRed.green = layerRed.blue = 0;
  d.setCurrentColor(layerRed);
  EXPECT_EQ(d.modificationCount, 0u);
  // The setter saw no change, so the incoming zero bytes were not copied over the stored 255.
  EXPECT_EQ(d.currentColor.green, 255);  // unchanged, so nothing copied

  Color aci = Color::fromIndex(5);
  d.setCurrentColor(aci);
  aci.red = 1;
  // An index colour ignores its red byte, so this second set is not counted.
  d.setCurrentColor(aci);
  EXPECT_EQ(d.modificationCount, 1u);

  Color rgb = Color::fromRgb(10, 20, 30);
  d.setCurrentColor(rgb);
  rgb.index = 42;
  d.setCurrentColor(rgb);
  // An RGB colour ignores its index: the 42 was not taken, and the stored index stays at 7.
  EXPECT_EQ(d.currentColor.index, 7);
  rgb.blue = 31;
  d.setCurrentColor(rgb);
  EXPECT_EQ(d.currentColor, rgb);
  // The three counted changes are index 5, the first RGB colour, and the blue change to 31.
  EXPECT_EQ(d.modificationCount, 3u);
}

TEST(DrawingSetters, CurrentUcsDropsTheReplacementAndComparesEveryField) {
  Drawing d;
  Ucs replacement;
  replacement.origin = {5, 5, 5};
  d.replacementUcs = replacement;
  d.setCurrentUcs(Ucs{});
  // The replacement is cleared even though the model UCS is unchanged and nothing is counted.
  EXPECT_FALSE(d.replacementUcs);
  EXPECT_EQ(d.modificationCount, 0u);
  Ucs named;
  named.name = "Top";
  d.setCurrentUcs(named);
  EXPECT_EQ(d.modelUcs, named);
  EXPECT_EQ(d.modificationCount, 1u);
  // Changing only the elevation still counts, so every field takes part in the comparison.
  named.elevation = 2;
  d.setCurrentUcs(named);
  EXPECT_EQ(d.modificationCount, 2u);
}

TEST(DrawingSetters, OrthographicOriginsOutsideOneToSixAreIgnored) {
  Drawing d;
  d.setUcsOrthoOrigin(0, {1, 1, 1});
  d.setUcsOrthoOrigin(7, {1, 1, 1});
  d.setUcsOrthoOrigin(-1, {1, 1, 1});
  EXPECT_EQ(d.modificationCount, 0u);
  // Valid indices are 1 to 6, as the other tests use 1 and 6. Index 0, 7 and -1 change nothing.
  for (const math::Vector3& origin : d.ucsOrthoOrigins) EXPECT_EQ(origin, (math::Vector3{}));
}

TEST(DrawingSetters, TheCurrentMaterialNeverCounts) {
  Drawing d;
  d.setCurrentMaterial("Steel");
  EXPECT_EQ(d.currentMaterial, "Steel");
  EXPECT_EQ(d.modificationCount, 0u);
}

}  // namespace
}  // namespace torv::engine
