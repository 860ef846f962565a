/*
 * Checks the default values that freshly constructed object and style structs carry: plot
 * settings, multileader, table and multiline styles, layer states and their entries, materials,
 * the sun and spatial filters. Each test builds one default object and compares its fields with
 * fixed expected numbers, strings, colours and matrices. expectColorIndex checks a colour given by
 * index alone, with no RGB part. A default Layout is also checked to hold no plot settings.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "torv/dwg/layer_state.hpp"
#include "torv/dwg/layout.hpp"
#include "torv/dwg/material.hpp"
#include "torv/dwg/object_records.hpp"
#include "torv/dwg/object_styles.hpp"
#include "torv/dwg/spatial_filter.hpp"

namespace kdraw {
namespace {

// A colour passes only when it carries the index and hasRgb is 0, so an RGB colour with the same
// index would fail.
void expectColorIndex(const Color& c, std::int32_t index) {
  EXPECT_EQ(c.index, index);
  EXPECT_EQ(c.hasRgb, 0);
}

TEST(PlotSettings, NewSettingsPlotTheLayoutOneToOneWithoutPrinter) {
  const PlotSettings s;
  EXPECT_EQ(s.printerName, "None");
  EXPECT_EQ(s.layoutFlags, 688);
  EXPECT_EQ(s.plotType, 5);
  EXPECT_EQ(s.standardScaleType, 16);
  EXPECT_EQ(s.scaleNumerator, 1.0);
  EXPECT_EQ(s.scaleDenominator, 1.0);
  EXPECT_EQ(s.scaleFactor, 1.0);
  EXPECT_EQ(s.shadePlotResolution, 2);
  EXPECT_EQ(s.shadePlotDpi, 300);
  EXPECT_EQ(s.paperUnits, 0);
  // One check covers four fields, since their sum must be exactly 0.0.
  EXPECT_EQ(s.marginLeft + s.marginTop + s.paperWidth + s.windowMaxY, 0.0);
  EXPECT_FALSE(s.plotTransparency);
  EXPECT_FALSE(Layout{}.plotSettings.has_value());
}

TEST(MLeaderStyle, NewStyleHasMultilineTextContentAndStandardSizes) {
  const MLeaderStyle s;
  EXPECT_EQ(s.contentType, 2);
  EXPECT_EQ(s.drawMLeaderOrder, 1);
  EXPECT_EQ(s.drawLeaderOrder, 0);
  EXPECT_EQ(s.maxLeaderPoints, 2);
  EXPECT_EQ(s.leaderLineType, 1);
  EXPECT_EQ(s.leaderLineweight, -2);
  EXPECT_EQ(s.textStyle, "Standard");
  EXPECT_EQ(s.textHeight, 0.18);
  EXPECT_EQ(s.arrowSize, 0.18);
  EXPECT_EQ(s.landingGap, 0.09);
  EXPECT_EQ(s.landingDistance, 0.36);
  EXPECT_EQ(s.alignSpace, 4.0);
  EXPECT_EQ(s.breakGapSize, 0.125);
  EXPECT_EQ(s.bottomTextAttachment, 9);
  EXPECT_EQ(s.topTextAttachment, 9);
  EXPECT_EQ(s.textLeftAttachment, 1);
  EXPECT_EQ(s.textRightAttachment, 1);
  EXPECT_EQ(s.textAngleType, 1);
  EXPECT_TRUE(s.hasLanding && s.hasDogleg && s.extendLeaderToText);
  EXPECT_TRUE(s.blockScaleEnabled && s.blockRotationEnabled);
  // The product of the three scale components must be exactly 1.0.
  EXPECT_EQ(s.blockScale.x * s.blockScale.y * s.blockScale.z, 1.0);
  expectColorIndex(s.leaderColor, 0);
  expectColorIndex(s.textColor, 0);
  expectColorIndex(s.blockColor, 0);
}

TEST(LayerState, NewStateRestoresEverythingAndANewEntryIsAPlottedDefaultLayer) {
  const LayerState state;
  EXPECT_EQ(state.currentLayer, "0");
  EXPECT_EQ(state.mask, 2047);
  EXPECT_FALSE(state.flag);
  EXPECT_TRUE(state.entries.empty());

  const LayerStateEntry entry;
  expectColorIndex(entry.color, 7);
  EXPECT_EQ(entry.lineweight, -3);
  EXPECT_EQ(entry.linetype, "Continuous");
  EXPECT_TRUE(entry.plot);
  EXPECT_FALSE(entry.off || entry.frozen || entry.locked || entry.newViewportFrozen);
  EXPECT_EQ(entry.transparency, 0u);
}

TEST(TableStyle, NewStyleHasNarrowMarginsAndThreeCentredCellStylesWithVisibleBorders) {
  const TableStyle style;
  EXPECT_EQ(style.horizontalMargin, 0.06);
  EXPECT_EQ(style.verticalMargin, 0.06);
  EXPECT_EQ(style.flowDirection, 0);
  EXPECT_FALSE(style.suppressTitle || style.suppressHeader);
  // All three cell styles, data, title and header, must share the same defaults.
  for (const TableCellStyle* cell : {&style.dataStyle, &style.titleStyle, &style.headerStyle}) {
    EXPECT_EQ(cell->textStyle, "Standard");
    EXPECT_EQ(cell->textHeight, 0.18);
    EXPECT_EQ(cell->alignment, 5);
    expectColorIndex(cell->textColor, 0);
    expectColorIndex(cell->fillColor, 7);
    EXPECT_FALSE(cell->fillEnabled);
    // Each cell style has six border slots, each with lineweight -2, made visible, and coloured by
    // index 0.
    EXPECT_EQ(cell->borderLineweights, (std::array<std::int32_t, 6>{-2, -2, -2, -2, -2, -2}));
    EXPECT_EQ(cell->borderVisible, (std::array<bool, 6>{true, true, true, true, true, true}));
    for (const Color& border : cell->borderColors) expectColorIndex(border, 0);
  }
}

TEST(MLineStyle, NewStyleAndElementAreByLayerWithSquareCaps) {
  const MLineStyle style;
  expectColorIndex(style.fillColor, 256);
  EXPECT_EQ(style.startAngle, 90.0);
  EXPECT_EQ(style.endAngle, 90.0);
  const MLineStyleElement element;
  expectColorIndex(element.color, 256);
  EXPECT_EQ(element.linetype, "ByLayer");
}

TEST(Material, EveryMapTakesAnImageFileExceptRefractionWhichTakesTheScene) {
  const Material m;
  // Five of the six maps take source 1, and the refraction map alone takes source 0.
  for (const MaterialMap* map : {&m.diffuseMap, &m.specularMap, &m.reflectionMap, &m.opacityMap, &m.bumpMap}) {
    EXPECT_EQ(map->source, 1);
  }
  EXPECT_EQ(m.refractionMap.source, 0);
  // Only the diffuse and refraction maps are checked for blend factor, projection, tiling and the
  // 4x4 identity matrix.
  for (const MaterialMap* map : {&m.diffuseMap, &m.refractionMap}) {
    EXPECT_EQ(map->blendFactor, 1.0);
    EXPECT_EQ(map->projection, 2);
    EXPECT_EQ(map->tiling, 1);
    EXPECT_EQ(map->autoTransform, 1);
    EXPECT_EQ(map->matrix, (std::array<double, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  }
  EXPECT_EQ(m.ambientColor, 0xC2000000u);
  EXPECT_EQ(m.diffuseColor, 0xC2000000u);
  EXPECT_EQ(m.specularColor, 0xC2000000u);
  EXPECT_EQ(m.specularGloss, 0.5);
  EXPECT_EQ(m.channelFlags, 127);
}

TEST(Sun, NewSunIsAWhiteAfternoonSunWithShadows) {
  const Sun sun;
  // The colour is a 64-bit value. Its low 32 bits and its high 32 bits, read as a signed value of
  // -1, are checked separately.
  EXPECT_EQ(sun.color & 0xFFFFFFFFu, 0xC2FFFFFFu);
  EXPECT_EQ(static_cast<std::int32_t>(sun.color >> 32), -1);
  EXPECT_FALSE(sun.on);
  EXPECT_TRUE(sun.hasShadow);
  EXPECT_EQ(sun.julianDay, 2454000);
  // 15 hours expressed in milliseconds, which is 54,000,000.
  EXPECT_EQ(sun.milliseconds, 15 * 3600 * 1000);
  EXPECT_EQ(sun.shadowMapSize, 256);
}

TEST(SpatialFilter, NewFilterClipsInThePlaneWithIdentityTransforms) {
  const SpatialFilter clip;
  // Twelve values in rows of four: the 3x3 identity followed by a zero translation.
  const std::array<double, 12> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(clip.inverseBlockTransform, identity);
  EXPECT_EQ(clip.clipTransform, identity);
  EXPECT_EQ(clip.normal.z, 1.0);
  EXPECT_TRUE(clip.enabled);
  EXPECT_FALSE(clip.frontClip || clip.backClip);
  EXPECT_TRUE(clip.boundary.empty());
}

}  // namespace
}  // namespace kdraw
