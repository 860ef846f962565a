/*
 * Tests how texts are measured through the shared text-measure hook. TextSpecHookGuard installs a
 * hook for one test scope and clears it on exit, so a test that installs none runs without one.
 * Without a hook, mtextMeasureFor falls back on 0.6 text heights per code point. With a hook,
 * entities are measured when added to a drawing or passed to refreshTextMetrics, and each keeps a
 * font key so a changed spec or changed content no longer matches its cache. Block references are
 * followed into nested blocks only to a fixed depth.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/mtext_runs.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/text_metrics.hpp"

namespace torv::engine {
namespace {

// Installs a text-measure hook for one test and empties it again.
class TextSpecHookGuard {
 public:
  explicit TextSpecHookGuard(TextMeasure hook) { defaultTextMeasure() = std::move(hook); }
  ~TextSpecHookGuard() { defaultTextMeasure() = nullptr; }
};

// One unit of advance per code point, ink from 0 to the advance, 0.25 deep.
std::optional<TextExtents> textSpecUnitHook(const TextFontSpec& spec, const std::u32string& points) {
  TextExtents e;
  // The advance scales with the spec's width factor, so width factor 2 gives two units per code
  // point. Trailing spaces count, since every code point is counted.
  e.advance = static_cast<double>(points.size()) * spec.widthFactor;
  e.minY = -0.25;
  e.maxX = e.advance;
  e.maxY = 1;
  // Only an empty string reports no ink.
  e.hasInk = !points.empty();
  return e;
}

const TextFontSpec textSpecTxt{"txt.shx", "", 1.0, 0};

TEST(TextFontSpec, FallbackMeasuresSixTenthsPerCodePoint) {
  const struct {
    const char* text;
    double height;
    double tracking;
    double advance;
    double inkRight;
    bool hasInk;
  } cases[] = {
      {"ab  ", 2.5, 1, 6.0, 3.0, true},
      {"   ", 2.5, 1, 4.5, 0, false},
      {"ab ", 1, 2, 3.6, 3.0, true},
      {"%%c", 1, 1, 0.6, 0.6, true},  // one decoded symbol
  };
  // Advance is code points × 0.6 × height × tracking. For example, "ab  " gives 4 × 0.6 × 2.5 =
  // 6.0, and "ab " at tracking 2 gives 3 × 0.6 × 1 × 2 = 3.6.
  const MTextMeasure measure = mtextMeasureFor(textSpecTxt);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MTextRun run;
    run.tracking = c.tracking;
    const MTextPieceMeasure m = measure(run, c.text, c.height);
    // In the first case ink stops after "ab", at 2 × 0.6 × 2.5 = 3.0, so trailing spaces add
    // advance but no ink.
    EXPECT_NEAR(m.advance, c.advance, 1e-12);
    EXPECT_NEAR(m.inkRight, c.inkRight, 1e-12);
    EXPECT_EQ(m.hasInk, c.hasInk);
    EXPECT_EQ(m.descent, 0);
  }
}

TEST(TextFontSpec, RunFontDropsTheBigFontAndObliqueButKeepsTheWidth) {
  TextFontSpec seen;
  TextSpecHookGuard guard([&](const TextFontSpec& spec, const std::u32string& points) {
    seen = spec;
    return textSpecUnitHook(spec, points);
  });
  MTextRun run;
  run.fontName = "romans";
  run.widthFactor = 2;
  run.oblique = 90;
  // The hook receives width 1.0 and returns 2 units for "ab", which height 2 turns into an advance
  // of 4. Its 0.25 depth likewise becomes a descent of 0.5, and the run's oblique of 90 reaches
  // the hook as π/2.
  const MTextPieceMeasure m = mtextMeasureFor({"txt.shx", "big.shx", 0.5, 0.3})(run, "ab", 2);
  EXPECT_EQ(seen.font, "romans");
  EXPECT_EQ(seen.bigFont, "");
  EXPECT_DOUBLE_EQ(seen.widthFactor, 1.0);
  EXPECT_NEAR(seen.oblique, 3.14159265358979 / 2, 1e-12);
  EXPECT_DOUBLE_EQ(m.advance, 4);
  EXPECT_DOUBLE_EQ(m.inkRight, 4);
  EXPECT_DOUBLE_EQ(m.descent, 0.5);
}

TEST(TextFontSpec, StylesGiveTheirFontAndUnknownOnesTxt) {
  Drawing drawing;
  TextStyle* style = drawing.textStyles.add("Narrow");
  style->fontFile = "romans.shx";
  style->bigFontFile = "big.shx";
  style->widthFactor = 0;
  style->obliqueAngle = 0.25;
  // The lookup uses "NARROW", so style names match regardless of case. The stored width factor 0
  // comes back as 1.0.
  const TextFontSpec spec = drawing.textFontSpec("NARROW");
  EXPECT_EQ(spec.font, "romans.shx");
  EXPECT_EQ(spec.bigFont, "big.shx");
  EXPECT_EQ(spec.widthFactor, 1.0);
  EXPECT_EQ(spec.oblique, 0.25);
  // Keys join font, big font, width and oblique with "|". The value 1/3 is written to nine
  // significant digits, and a tiny oblique is not rounded to zero.
  EXPECT_EQ(spec.key(), "romans.shx|big.shx|1|0.25");
  EXPECT_EQ(drawing.textFontSpec("missing").key(), "txt.shx||1|0");
  EXPECT_EQ((TextFontSpec{"a", "", 1.0 / 3, -1e-20}).key(), "a||0.333333333|-1e-20");
}

TEST(TextFontSpec, OverridesReplaceAndScale) {
  const TextFontSpec base{"txt.shx", "", 0.8, 0.2};
  const struct {
    std::optional<double> width;
    std::optional<double> oblique;
    double scale;
    double wantWidth;
    double wantOblique;
  } cases[] = {
      {0.0, std::nullopt, 1, 0.8, 0.2},
      {1.5, 0.0, 1, 1.5, 0.0},
      {std::nullopt, std::nullopt, 0, 0.8, 0.2},
      {std::nullopt, std::nullopt, 2, 1.6, std::atan(std::tan(0.2) * 2)},
  };
  for (const auto& c : cases) {
    // A width override of 0 is ignored and an absent override keeps the base value. Scale 0
    // changes nothing, while scale 2 doubles the width and turns the oblique into atan(tan 0.2 ×
    // 2).
    const TextFontSpec s = applyTextOverrides(base, c.width, c.oblique, c.scale);
    EXPECT_NEAR(s.widthFactor, c.wantWidth, 1e-15);
    EXPECT_NEAR(s.oblique, c.wantOblique, 1e-15);
  }
}

// A drawing holding one text, one MText and one multileader.
struct TextSpecScene {
  Drawing drawing;
  TextEntity* text = nullptr;
  MTextEntity* mtext = nullptr;
  MLeaderEntity* leader = nullptr;

  // Entities go in through Drawing::addEntity, which measures them when a hook is installed. The
  // MText holds two paragraphs, "abc" and "a".
  TextSpecScene() {
    text = static_cast<TextEntity*>(drawing.addEntity(std::make_unique<TextEntity>(math::Vector2{}, 2, 0, "ab")));
    mtext = static_cast<MTextEntity*>(
        drawing.addEntity(std::make_unique<MTextEntity>(math::Vector2{}, 0, 2, "abc\\Pa")));
    leader = static_cast<MLeaderEntity*>(
        drawing.addEntity(std::make_unique<MLeaderEntity>(std::vector<math::Vector2>{{0, 0}, {5, 5}}, "abcd")));
  }
};

TEST(TextMetrics, EmptyHookChangesNoEntity) {
  TextSpecScene scene;
  TextStyleSpecCache cache;
  // With no hook at all, refreshing leaves even the MText without a cached width. A hook that
  // answers nothing behaves differently (see the test below).
  for (const auto& e : scene.drawing.entities()) refreshTextMetrics(&scene.drawing, *e, 0, cache);
  EXPECT_FALSE(scene.text->measured);
  EXPECT_FALSE(scene.mtext->cachedWidthFactor());
  EXPECT_FALSE(scene.leader->cachedTextSize());
}

TEST(TextMetrics, HookMeasuresTextsAndKeepsTheirKeys) {
  TextSpecHookGuard guard(textSpecUnitHook);
  TextSpecScene scene;  // adding refreshes
  ASSERT_TRUE(scene.text->cachedExtents());
  EXPECT_DOUBLE_EQ(scene.text->measuredExtents.advance, 2);
  EXPECT_EQ(scene.text->measuredKey, "txt.shx||1|0");
  // Natural widths in text heights: the longest line, three code points.
  ASSERT_TRUE(scene.mtext->cachedWidthFactor());
  EXPECT_DOUBLE_EQ(*scene.mtext->cachedWidthFactor(), 3);
  const auto size = scene.leader->cachedTextSize();
  ASSERT_TRUE(size);
  EXPECT_DOUBLE_EQ(size->first, 4);
  EXPECT_DOUBLE_EQ(size->second, 1.25);  // one line and the hook's descent

  // A text's own width factor changes its key and so measures again.
  scene.text->widthFactor = 2;
  TextStyleSpecCache cache;
  // The key now carries width 2, so "ab" measures 2 × 2 = 4.
  refreshTextMetrics(&scene.drawing, *scene.text, 0, cache);
  EXPECT_DOUBLE_EQ(scene.text->measuredExtents.advance, 4);
  EXPECT_EQ(scene.text->measuredKey, "txt.shx||2|0");
  // Every code of a single-line text is decoded before measuring.
  scene.text->content = "%%065\\U+00B0%%d";
  refreshTextMetrics(&scene.drawing, *scene.text, 0, cache);
  // Three decoded code points at width factor 2 give 6.
  EXPECT_DOUBLE_EQ(scene.text->measuredExtents.advance, 6);
  // Changed content no longer matches the cache.
  scene.mtext->content = "a";
  // No refresh is needed for this miss, because the cached value is checked against the current
  // content.
  EXPECT_FALSE(scene.mtext->cachedWidthFactor());
}

TEST(TextMetrics, HookWithoutAnAnswerLeavesATextUnmeasured) {
  TextSpecHookGuard guard([](const TextFontSpec&, const std::u32string&) { return std::optional<TextExtents>(); });
  TextSpecScene scene;
  EXPECT_FALSE(scene.text->measured);
  // MText falls back on 0.6 per code point.
  ASSERT_TRUE(scene.mtext->cachedWidthFactor());
  // The longest line has three code points, and 3 × 0.6 = 1.8.
  EXPECT_NEAR(*scene.mtext->cachedWidthFactor(), 1.8, 1e-12);
}

// Block "B0" holds a reference to "B1" ... up to "B<levels>", which holds a text.
std::vector<TextEntity*> textSpecNestedBlocks(Drawing& drawing, int levels) {
  std::vector<TextEntity*> texts;
  // Builds levels + 1 blocks. Every block but the last also refers to the next, so each text lies
  // one reference deeper than the one before it.
  for (int i = 0; i <= levels; ++i) {
    Block* block = drawing.blocks.add("B" + std::to_string(i));
    auto text = std::make_unique<TextEntity>(math::Vector2{}, 1, 0, "x");
    texts.push_back(text.get());
    block->addEntity(std::move(text));
    if (i < levels) {
      auto reference = std::make_unique<BlockReferenceEntity>();
      reference->setBlockName("B" + std::to_string(i + 1));
      block->addEntity(std::move(reference));
    }
  }
  return texts;
}

TEST(TextMetrics, BlockReferencesAreFollowedEightDeep) {
  TextSpecHookGuard guard(textSpecUnitHook);
  Drawing drawing;
  // Ten blocks, B0 to B9, so the chain runs past the depth that is measured.
  const auto texts = textSpecNestedBlocks(drawing, 9);
  auto top = std::make_unique<BlockReferenceEntity>();
  top->setBlockName("B0");
  // Adding the top reference to the drawing is what starts the measuring walk down the chain.
  drawing.addEntity(std::move(top));
  // B0 sits one reference down, B7 eight; B8 and B9 are beyond.
  for (int i = 0; i <= 9; ++i) EXPECT_EQ(texts[i]->measured, i <= 7) << "B" << i;
}

}  // namespace
}  // namespace torv::engine
