/*
 * Checks the case-insensitive rules shared by the named record tables, using LayerTable and
 * TextStyleTable. A name taken in any letter case refuses a second add or insert, and the first
 * spelling is kept. Records are listed in an order that ignores case, and setCurrent adopts the
 * table's stored spelling. It also pins what each new table starts with: layer "0" as current, and
 * a "Standard" text style on txt.shx, plus the defaults of a freshly added layer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "torv/engine/layer.hpp"
#include "torv/engine/text_style.hpp"

namespace torv::engine {
namespace {

// Collects the keys in the table's own iteration order, so the tests see the sorted order rather
// than insertion order; a new table already holds "0", which is why each expected list starts with
// it.
std::vector<std::string> namesOf(const LayerTable& table) {
  std::vector<std::string> names;
  for (const auto& [key, layer] : table.records) names.push_back(key);
  return names;
}

TEST(NamedTable, ANameTakenInAnyLetterCaseIsRefusedAndTheFirstSpellingKept) {
  LayerTable layers;
  Layer* upper = layers.add("LAYER0");
  ASSERT_NE(upper, nullptr);
  // A differing letter case counts as the same name, so add returns null and the existing record
  // is left as it was.
  EXPECT_EQ(layers.add("layer0"), nullptr);
  EXPECT_EQ(layers.findByName("Layer0"), upper);
  EXPECT_EQ(layers.findByName("Layer0")->name, "LAYER0");
  EXPECT_EQ(namesOf(layers), (std::vector<std::string>{"0", "LAYER0"}));
}

TEST(NamedTable, RecordsAreListedInCaseFreeOrder) {
  LayerTable layers;
  layers.add("c");
  layers.add("B");
  layers.add("a");
  layers.add("a1");
  layers.add("_x");
  // '_' (0x5F) sorts after the digits and before the lower-cased letters.
  EXPECT_EQ(namesOf(layers), (std::vector<std::string>{"0", "_x", "a", "a1", "B", "c"}));
}

TEST(NamedTable, InsertRefusesATakenNameAndKeepsTheRecordItHas) {
  LayerTable layers;
  auto first = std::make_unique<Layer>();
  first->name = "Walls";
  first->description = "first";
  EXPECT_TRUE(layers.insert(std::move(first)));
  auto second = std::make_unique<Layer>();
  second->name = "WALLS";
  EXPECT_FALSE(layers.insert(std::move(second)));
  EXPECT_EQ(layers.findByName("walls")->description, "first");
}

TEST(NamedTable, SetCurrentTakesTheTablesSpellingAndRefusesAbsentNames) {
  TextStyleTable styles;
  styles.add("Notes");
  EXPECT_TRUE(styles.setCurrent("NOTES"));
  EXPECT_EQ(styles.currentName, "Notes");
  EXPECT_EQ(styles.current()->name, "Notes");
  EXPECT_FALSE(styles.setCurrent("Missing"));
  EXPECT_EQ(styles.currentName, "Notes");
  // Unlike setCurrent, setCurrentName stores any name without checking it, so current() then finds
  // nothing and returns null.
  styles.setCurrentName("Missing");
  EXPECT_EQ(styles.currentName, "Missing");
  EXPECT_EQ(styles.current(), nullptr);
}

TEST(Layer, ANewLayerHasTheListedDefaults) {
  LayerTable layers;
  const Layer* layer = layers.add("New");
  EXPECT_EQ(layer->color, Color::fromIndex(7));
  EXPECT_EQ(layer->color.method, ColorMethod::Aci);
  EXPECT_EQ(layer->lineweight, -3);
  EXPECT_EQ(layer->transparency, 0);
  EXPECT_TRUE(layer->on);
  EXPECT_FALSE(layer->frozen);
  EXPECT_FALSE(layer->locked);
  EXPECT_TRUE(layer->plottable);
  EXPECT_EQ(layer->linetype, "Continuous");
  EXPECT_EQ(layer->plotStyleName, "Normal");
}

TEST(Layer, ANewTableHoldsLayerZeroAsCurrent) {
  const LayerTable layers;
  EXPECT_EQ(namesOf(layers), std::vector<std::string>{"0"});
  EXPECT_EQ(layers.currentName, "0");
  ASSERT_NE(layers.current(), nullptr);
}

TEST(TextStyle, ANewTableHoldsStandardOnTxtShx) {
  const TextStyleTable styles;
  ASSERT_EQ(styles.records.size(), 1u);
  const TextStyle* standard = styles.current();
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->name, "Standard");
  EXPECT_EQ(standard->fontFile, "txt.shx");
  EXPECT_TRUE(standard->bigFontFile.empty());
  EXPECT_EQ(standard->height, 0);
  EXPECT_EQ(standard->widthFactor, 1);
}

}  // namespace
}  // namespace torv::engine
