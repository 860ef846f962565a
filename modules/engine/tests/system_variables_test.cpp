/*
 * Tests system variables as a Drawing reads and writes them. Some names live in one process-wide
 * store shared by every Drawing. Others live in a drawing's own maps or are routed into drawing
 * fields or the current dimension and multileader styles. Setters bump modificationCount only for
 * real changes to drawing-owned values, and many names clamp, round or remap what is written.
 * Because the process store outlives each test, tests that change it restore the old value through
 * RestoreIntVariable, and a test that installs a listener clears it at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "torv/engine/drawing.hpp"
#include "torv/engine/system_variables.hpp"

namespace torv::engine {
namespace {

// The store is shared by the whole test program: put a variable back as it was.
class RestoreIntVariable {
 public:
  // Captures the value before the test changes it. A name the store lacks gives no value, and then
  // nothing is written back.
  explicit RestoreIntVariable(std::string name) : name_(std::move(name)), was_(processVariables().intValue(name_)) {}
  // Runs at scope exit, so the restore also happens when an ASSERT ends the test early.
  ~RestoreIntVariable() {
    if (was_) processVariables().setInt(name_, *was_);
  }

 private:
  std::string name_;
  std::optional<std::int32_t> was_;
};

// Process names match only exactly, in upper case, while the view-only check ignores case.
// TILEMODE and CTAB are view-only but not process-wide, and a 100-character name is rejected.
TEST(VariableNames, ProcessWideNamesAreTheViewOnlyOnesButTilemodeAndCtab) {
  EXPECT_TRUE(isProcessVariable("APERTURE"));
  EXPECT_TRUE(isProcessVariable("UCSAXISANG"));
  EXPECT_FALSE(isProcessVariable("aperture"));
  EXPECT_FALSE(isProcessVariable("TILEMODE"));
  EXPECT_FALSE(isProcessVariable("CTAB"));
  EXPECT_FALSE(isProcessVariable("LTSCALE"));
  EXPECT_TRUE(isViewOnlyVariable("TILEMODE"));
  EXPECT_TRUE(isViewOnlyVariable("tileMode"));
  EXPECT_TRUE(isViewOnlyVariable("ctab"));
  EXPECT_FALSE(isViewOnlyVariable("LTSCALE"));
  EXPECT_FALSE(isViewOnlyVariable(std::string(100, 'A')));
}

// Setting a process variable through one drawing changes the shared store. Every drawing,
// including one made afterwards, reads 20, while the setter's own map and counter stay untouched.
TEST(ProcessVariables, AValueSetThroughOneDrawingIsSeenByAllAndSurvivesNewOnes) {
  RestoreIntVariable restore("APERTURE");
  Drawing first, second;
  first.setIntVariable("APERTURE", 20);
  EXPECT_EQ(second.intVariable("APERTURE"), 20);
  const Drawing third;
  EXPECT_EQ(third.intVariable("APERTURE"), 20);
  EXPECT_EQ(first.modificationCount, 0u);
  EXPECT_FALSE(first.intVariables.contains("APERTURE"));
}

// Setting the current value again fires nothing, and a different value fires once.
TEST(ProcessVariables, TheListenerHearsOnlyRealChanges) {
  RestoreIntVariable restore("GRIPSIZE");
  std::atomic<int> heard = 0;
  processVariables().setListener([&heard] { ++heard; });
  Drawing d;
  const std::int32_t was = d.intVariable("GRIPSIZE");
  d.setIntVariable("GRIPSIZE", was);
  EXPECT_EQ(heard, 0);
  d.setIntVariable("GRIPSIZE", was + 1);
  EXPECT_EQ(heard, 1);
  // POLARANG already reads 90 by default, so setting 90 is no change either.
  d.setRealVariable("POLARANG", 90.0);
  EXPECT_EQ(heard, 1);
  // The listener is process-wide. Clearing it stops later tests from calling into this test's
  // local counter after it is gone.
  processVariables().setListener({});
}

// Four threads each build five drawings and read the process defaults 63 and 90. Any other reading
// is counted as wrong.
TEST(ProcessVariables, DrawingsMadeOnManyThreadsAgreeOnTheStore) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong = 0;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&wrong] {
      for (int i = 0; i < 5; ++i) {
        const Drawing d;
        if (d.intVariable("AUTOSNAP") != 63 || d.realVariable("UCSAXISANG") != 90.0) ++wrong;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

// POLARANG reads as a real, yet hasVariable reports false for it. Unknown names read as 0, 0.0 or
// an empty string.
TEST(SystemVariables, ProcessWideRealsAreNoIntegerVariables) {
  const Drawing d;
  EXPECT_FALSE(d.hasVariable("POLARANG"));
  EXPECT_EQ(d.realVariable("POLARANG"), 90.0);
  EXPECT_TRUE(d.hasVariable("APERTURE"));
  EXPECT_TRUE(d.hasVariable("DIMTXT"));
  EXPECT_TRUE(d.hasVariable("CECOLOR"));
  EXPECT_TRUE(d.hasVariable("TILEMODE"));
  EXPECT_FALSE(d.hasVariable("LTSCALE"));
  EXPECT_FALSE(d.hasVariable("NOSUCH"));
  EXPECT_EQ(d.intVariable("NOSUCH"), 0);
  EXPECT_EQ(d.realVariable("NOSUCH"), 0.0);
  EXPECT_EQ(d.stringVariable("NOSUCH"), "");
}

// TILEMODE and CTAB are kept in the drawing's maps under the exact spelling given, so tilemode and
// TILEMODE are separate keys, and none of these sets counts.
TEST(SystemVariables, ViewOnlyNamesAreStoredWithoutCounting) {
  Drawing d;
  d.setIntVariable("TILEMODE", 0);
  EXPECT_EQ(d.intVariable("TILEMODE"), 0);
  d.setIntVariable("tilemode", 5);
  EXPECT_EQ(d.intVariables.at("tilemode"), 5);
  EXPECT_EQ(d.intVariable("TILEMODE"), 0);
  d.setRealVariable("CTAB", 2.0);
  EXPECT_EQ(d.realVariables.at("CTAB"), 2.0);
  EXPECT_EQ(d.modificationCount, 0u);
}

// A new key counts once, even with value 0, and repeating a value does not count. Setting
// CANNOSCALE to 1:1 adds nothing.
TEST(SystemVariables, OnlyRealChangesCount) {
  Drawing d;
  d.setRealVariable("LTSCALE", 1.0);
  EXPECT_EQ(d.modificationCount, 0u);
  d.setRealVariable("LTSCALE", 2.0);
  EXPECT_EQ(d.modificationCount, 1u);
  d.setRealVariable("NEWREAL", 0.0);
  EXPECT_EQ(d.modificationCount, 2u);
  d.setRealVariable("NEWREAL", 0.0);
  EXPECT_EQ(d.modificationCount, 2u);
  // NaN never compares equal to itself, so each of these two sets counts, taking the total from 2
  // to 4.
  d.setRealVariable("NEWREAL", NAN);
  d.setRealVariable("NEWREAL", NAN);
  EXPECT_EQ(d.modificationCount, 4u);
  d.setIntVariable("NEWINT", 0);
  d.setIntVariable("NEWINT", 0);
  EXPECT_EQ(d.modificationCount, 5u);
  d.setStringVariable("NEWTEXT", "");
  d.setStringVariable("NEWTEXT", "");
  EXPECT_EQ(d.modificationCount, 6u);
  d.setStringVariable("CANNOSCALE", "1:1");
  EXPECT_EQ(d.modificationCount, 6u);
}

// CECOLOR is routed into currentColor: 300 yields by-layer (and counts once), 0 by-block, and 3
// the colour of index 3. Reading it back takes the index from currentColor, even from an RGB
// colour whose index was set by hand.
TEST(SystemVariables, CurrentColourByNumber) {
  Drawing d;
  d.setIntVariable("CECOLOR", 300);
  EXPECT_EQ(d.currentColor, Color::byLayer());
  EXPECT_EQ(d.modificationCount, 1u);
  d.setIntVariable("CECOLOR", 0);
  EXPECT_EQ(d.intVariable("CECOLOR"), 0);
  EXPECT_EQ(d.currentColor, Color::byBlock());
  d.setIntVariable("CECOLOR", 3);
  EXPECT_EQ(d.intVariable("CECOLOR"), 3);
  EXPECT_EQ(d.currentColor, Color::fromIndex(3));
  d.setIntVariable("CECOLOR", 256);
  EXPECT_EQ(d.intVariable("CECOLOR"), 256);
  d.currentColor = Color::fromRgb(1, 2, 3);
  d.currentColor.index = 9;
  EXPECT_EQ(d.intVariable("CECOLOR"), 9);
}

// LUNITS 6 is stored as 2. Value 1 reads back as 1 while linearUnits stays 2, and 4 is stored as
// it is. LUPREC is clamped to 0..8.
TEST(SystemVariables, UnitFormatAndPrecision) {
  Drawing d;
  d.setIntVariable("LUNITS", 6);
  EXPECT_EQ(d.intVariable("LUNITS"), 2);
  EXPECT_EQ(d.modificationCount, 1u);
  d.setIntVariable("LUNITS", 1);
  EXPECT_EQ(d.intVariable("LUNITS"), 1);
  EXPECT_EQ(d.linearUnits, 2);
  d.setIntVariable("LUNITS", 4);
  EXPECT_EQ(d.linearUnits, 4);
  d.setIntVariable("LUPREC", 12);
  EXPECT_EQ(d.intVariable("LUPREC"), 8);
  d.setIntVariable("LUPREC", -3);
  EXPECT_EQ(d.intVariable("LUPREC"), 0);
  // Reals are rounded before clamping: 2.5 becomes 3 and -2.5 becomes 0. Nothing is kept in
  // realVariables, and a real that rounds to the stored integer counts no change.
  d.setRealVariable("LUPREC", 2.5);
  EXPECT_EQ(d.intVariable("LUPREC"), 3);
  EXPECT_EQ(d.realVariable("LUPREC"), 3.0);
  const std::uint64_t count = d.modificationCount;
  d.setRealVariable("LUPREC", 3.0);
  EXPECT_EQ(d.modificationCount, count);
  d.setRealVariable("LUPREC", -2.5);
  EXPECT_EQ(d.intVariable("LUPREC"), 0);
  EXPECT_FALSE(d.realVariables.contains("LUPREC"));
}

// Any non-zero value sets limitsCheck and reads back as 1, so the following 1 is no change.
TEST(SystemVariables, LimitCheck) {
  Drawing d;
  d.setIntVariable("LIMCHECK", 5);
  EXPECT_TRUE(d.limitsCheck);
  EXPECT_EQ(d.intVariable("LIMCHECK"), 1);
  d.setIntVariable("LIMCHECK", 1);
  EXPECT_EQ(d.modificationCount, 1u);
}

// A value that differs from the current style becomes an override, while the Standard style keeps
// 2.5. Setting the style's own value again drops the override and counts once, and a repeat counts
// nothing.
TEST(SystemVariables, DimensionVariablesBecomeOverridesOfTheCurrentStyle) {
  Drawing d;
  d.setRealVariable("DIMTXT", 3.5);
  EXPECT_EQ(d.dimStyles.valueOverrides, (DimValueMap{{"DIMTXT", 3.5}}));
  EXPECT_EQ(d.dimStyles.findByName("Standard")->textHeight, 2.5);
  EXPECT_EQ(d.realVariable("DIMTXT"), 3.5);
  EXPECT_EQ(d.modificationCount, 1u);
  d.setRealVariable("DIMTXT", 2.5);
  EXPECT_TRUE(d.dimStyles.valueOverrides.empty());
  EXPECT_EQ(d.modificationCount, 2u);
  d.setRealVariable("DIMTXT", 2.5);
  EXPECT_EQ(d.modificationCount, 2u);
}

// DIMDEC rounds 2.6 to 3 and clamps 11 to 8. DIMZIN 12 is kept and sets both zero-suppression
// flags. DIMJOGANG 2.0 becomes pi/4, and setting DIMTOL forces DIMLIM back to 0, so those two
// leave no override.
TEST(SystemVariables, IntegerDimensionVariablesRoundAndClamp) {
  Drawing d;
  d.setRealVariable("DIMDEC", 2.6);
  EXPECT_EQ(d.intVariable("DIMDEC"), 3);
  d.setIntVariable("DIMDEC", 11);
  EXPECT_EQ(d.intVariable("DIMDEC"), 8);
  d.setIntVariable("DIMZIN", 12);
  EXPECT_EQ(d.intVariable("DIMZIN"), 12);
  EXPECT_TRUE(d.dimStyles.effectiveCurrent().suppressLeadingZeros);
  EXPECT_TRUE(d.dimStyles.effectiveCurrent().suppressTrailingZeros);
  d.setRealVariable("DIMJOGANG", 2.0);
  EXPECT_DOUBLE_EQ(d.realVariable("DIMJOGANG"), std::numbers::pi / 4);
  d.setIntVariable("DIMLIM", 1);
  d.setIntVariable("DIMTOL", 1);
  EXPECT_EQ(d.intVariable("DIMLIM"), 0);
  EXPECT_EQ(d.dimStyles.valueOverrides,
            (DimValueMap{{"DIMDEC", 8}, {"DIMTOL", 1}, {"DIMZIN", 12}}));
}

// When the current name points at no style, dimension variables read as zero or empty and writes
// are dropped, but hasVariable still knows the names.
TEST(SystemVariables, WithoutACurrentDimensionStyleDimensionVariablesAreInert) {
  Drawing d;
  d.dimStyles.setCurrentName("Nope");
  EXPECT_EQ(d.realVariable("DIMTXT"), 0.0);
  EXPECT_EQ(d.intVariable("DIMTAD"), 0);
  d.setRealVariable("DIMTXT", 5);
  EXPECT_TRUE(d.dimStyles.valueOverrides.empty());
  EXPECT_EQ(d.realVariable("DIMTXT"), 0.0);
  d.setStringVariable("DIMBLK", "DOT");
  EXPECT_TRUE(d.dimStyles.textOverrides.empty());
  EXPECT_EQ(d.stringVariable("DIMBLK"), "");
  EXPECT_TRUE(d.hasVariable("DIMTXT"));
}

// Text dimension variables go into textOverrides without touching the style. An empty string
// removes the override and counts once, while removing an absent one counts nothing.
TEST(SystemVariables, DimensionTextVariablesBecomeTextOverrides) {
  Drawing d;
  EXPECT_EQ(d.stringVariable("DIMTXSTY"), "Standard");
  d.setStringVariable("DIMBLK", "_Dot");
  EXPECT_EQ(d.dimStyles.textOverrides, (DimTextMap{{"DIMBLK", "_Dot"}}));
  EXPECT_EQ(d.stringVariable("DIMBLK"), "_Dot");
  EXPECT_TRUE(d.dimStyles.current()->arrowBlock.empty());
  EXPECT_EQ(d.modificationCount, 1u);
  d.setStringVariable("DIMLTYPE", "Center");
  EXPECT_EQ(d.dimStyles.textOverrides, (DimTextMap{{"DIMBLK", "_Dot"}, {"DIMLTYPE", "Center"}}));
  d.setStringVariable("DIMBLK", "");
  EXPECT_EQ(d.dimStyles.textOverrides, (DimTextMap{{"DIMLTYPE", "Center"}}));
  EXPECT_FALSE(d.stringVariables.contains("DIMBLK"));
  EXPECT_EQ(d.modificationCount, 3u);
  d.setStringVariable("DIMBLK", "");
  EXPECT_EQ(d.modificationCount, 3u);
}

// MLEADERSCALE reads and writes the current multileader style's scale factor, and the lower-case
// name is a separate drawing real. With no current style, reads give 1.0 and writes change neither
// Standard nor the drawing's map.
TEST(SystemVariables, MultileaderScaleLivesInTheCurrentStyle) {
  Drawing d;
  EXPECT_EQ(d.realVariable("MLEADERSCALE"), 1.0);
  d.setRealVariable("MLEADERSCALE", 4);
  EXPECT_EQ(d.mleaderStyles.current()->scaleFactor, 4);
  EXPECT_EQ(d.modificationCount, 1u);
  d.setRealVariable("mleaderscale", 7);
  EXPECT_EQ(d.realVariables.at("mleaderscale"), 7);
  d.mleaderStyles.setCurrentName("none");
  EXPECT_EQ(d.realVariable("MLEADERSCALE"), 1.0);
  d.setRealVariable("MLEADERSCALE", 9);
  EXPECT_EQ(d.mleaderStyles.findByName("Standard")->scaleFactor, 4);
  EXPECT_FALSE(d.realVariables.contains("MLEADERSCALE"));
}

}  // namespace
}  // namespace torv::engine
