/*
 * Checks a freshly constructed Database and its header accessors, symbol tables and entity
 * containers. A new database holds fixed header defaults, layer 0, three linetypes and the
 * Standard style. Typed header reads convert only between integer and real and otherwise return
 * the fallback. Header names are case-sensitive, while table lookups and erasing ignore case.
 * Entities added to paper space are flagged, and resolveXdataHandles names 1005 handle items in
 * every space and block.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "torv/dwg/database.hpp"
#include "torv/dwg/simple_entities.hpp"

namespace kdraw {
namespace {

// Turns a HeaderValue into a tag plus text by variant index (string, integer, real, point). Values
// of any kind then compare with one EXPECT_EQ, and a kind mismatch shows in the failure message.
std::string headerText(const HeaderValue& value) {
  switch (value.index()) {
    case 0: return "text " + std::get<std::string>(value);
    case 1: return "int " + std::to_string(std::get<std::int64_t>(value));
    case 2: return "real " + std::to_string(std::get<double>(value));
    default: {
      const Point3& p = std::get<Point3>(value);
      return "point " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
    }
  }
}

TEST(Database, NewDatabaseHoldsTheHeaderDefaultsOfANewDrawing) {
  const Database db;
  const struct {
    const char* name;
    HeaderValue value;
  } expected[] = {
      {"$ACADVER", std::string("AC1027")}, {"$INSUNITS", std::int64_t{4}},  {"$LUNITS", std::int64_t{2}},
      {"$LUPREC", std::int64_t{4}},        {"$AUNITS", std::int64_t{0}},    {"$AUPREC", std::int64_t{0}},
      {"$MEASUREMENT", std::int64_t{1}},   {"$LTSCALE", 1.0},               {"$TEXTSIZE", 2.5},
      {"$DIMSCALE", 1.0},                  {"$PDMODE", std::int64_t{0}},    {"$PDSIZE", 0.0},
      {"$CLAYER", std::string("0")},       {"$EXTMIN", Point3{0, 0, 0}},    {"$EXTMAX", Point3{0, 0, 0}},
      {"$LIMMIN", Point3{0, 0, 0}},        {"$LIMMAX", Point3{420, 297, 0}}, {"$HANDSEED", std::int64_t{256}},
  };
  // The size check means a new Database holds these eighteen variables and no others.
  EXPECT_EQ(db.header.size(), std::size(expected));
  for (const auto& variable : expected) {
    SCOPED_TRACE(variable.name);
    const HeaderValue* stored = db.findHeader(variable.name);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(headerText(*stored), headerText(variable.value));
  }
}

TEST(Database, NewDatabaseHoldsLayerZeroThreeLinetypesTheStandardStyleAndNothingElse) {
  const Database db;
  EXPECT_EQ(db.layers.order, (std::vector<std::string>{"0"}));
  const Layer* zero = db.layers.find("0");
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->color.index, 7);
  EXPECT_EQ(zero->color.hasRgb, 0);
  EXPECT_EQ(zero->linetype, "Continuous");
  EXPECT_EQ(zero->lineweight, -3);
  EXPECT_TRUE(zero->plot);
  EXPECT_FALSE(zero->frozen || zero->locked || zero->off);

  EXPECT_EQ(db.linetypes.order, (std::vector<std::string>{"ByBlock", "ByLayer", "Continuous"}));
  EXPECT_EQ(db.linetypes.items.size(), 3u);
  EXPECT_EQ(db.linetypes.find("ByBlock")->description, "");
  EXPECT_EQ(db.linetypes.find("ByLayer")->description, "");
  EXPECT_EQ(db.linetypes.find("Continuous")->description, "Solid line");
  db.linetypes.forEach([](const Linetype& t) { EXPECT_TRUE(t.dashes.empty() && t.elements.empty()) << t.name; });

  EXPECT_EQ(db.textStyles.order, (std::vector<std::string>{"Standard"}));
  const TextStyle* standard = db.textStyles.find("Standard");
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(standard->fontFile, "txt");
  EXPECT_EQ(standard->bigFontFile, "");
  EXPECT_EQ(standard->height, 0.0);
  EXPECT_EQ(standard->widthFactor, 1.0);

  EXPECT_TRUE(db.layouts.empty() && db.shapeFiles.empty() && db.layerFilters.empty());
  EXPECT_TRUE(db.dimStyles.items.empty() && db.tableStyles.items.empty() && db.mleaderStyles.items.empty());
  EXPECT_TRUE(db.mlineStyles.items.empty() && db.groups.items.empty() && db.views.items.empty());
  EXPECT_TRUE(db.ucsTable.items.empty() && db.layerStates.items.empty() && db.pageSetups.items.empty());
  EXPECT_TRUE(db.scales.empty() && db.materials.empty() && db.visualStyles.empty());
  EXPECT_FALSE(db.sun.has_value());
  EXPECT_FALSE(db.activeViewport.has_value());
  EXPECT_EQ(db.previewType, 0);
  EXPECT_TRUE(db.preview.empty() && db.dictionaryVariables.empty() && db.blocks.items.empty());
  EXPECT_EQ(db.entityCount(), 0u);
}

TEST(Database, HeaderReadsConvertBetweenNumbersOnlyAndOtherwiseGiveTheFallback) {
  const Database db;
  // Reads convert between integer and real only, so the real $LTSCALE 1.0 reads as 1 and the
  // integer $INSUNITS 4 as 4.0. Strings and points give the fallback to any other kind of read.
  EXPECT_EQ(db.headerInt("$LTSCALE", 9), 1);
  EXPECT_EQ(db.headerReal("$INSUNITS", 0.5), 4.0);
  EXPECT_EQ(db.headerString("$INSUNITS", "x"), "x");
  EXPECT_EQ(db.headerString("$ACADVER", "x"), "AC1027");
  EXPECT_EQ(db.headerInt("$ACADVER", 9), 9);
  EXPECT_EQ(db.headerReal("$LIMMAX", 0.5), 0.5);
  const Point3 limits = db.headerPoint("$LIMMAX", {});
  EXPECT_EQ(limits.x, 420);
  EXPECT_EQ(limits.y, 297);
  EXPECT_EQ(db.headerPoint("$CLAYER", {1, 2, 3}).z, 3);
  EXPECT_EQ(db.headerReal("$NOSUCH", -1.5), -1.5);
  EXPECT_EQ(db.findHeader("$NOSUCH"), nullptr);
}

TEST(Database, HeaderNamesMatchWithTheirCase) {
  Database db;
  EXPECT_TRUE(db.hasHeader("$ACADVER"));
  EXPECT_FALSE(db.hasHeader("$acadver"));
  // Setting the lower-case name adds a new variable beside $ACADVER, which grows the header from
  // 18 to 19 entries.
  db.setHeaderString("$acadver", "AC1032");
  EXPECT_EQ(db.headerString("$ACADVER", ""), "AC1027");
  EXPECT_EQ(db.headerString("$acadver", ""), "AC1032");
  EXPECT_EQ(db.header.size(), 19u);
}

TEST(Database, RealHeaderReadsAsAnIntegerTruncatedTowardZeroWhenItFits) {
  const struct {
    double stored;
    std::int64_t read;
  } cases[] = {
      {-2.7, -2},
      {2.7, 2},
      {-0.5, 0},
      {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
      {9223372036854775808.0, 77},  // 2^63 does not fit
      {1e300, 77},
      {-1e19, 77},
      {std::numeric_limits<double>::quiet_NaN(), 77},
      {std::numeric_limits<double>::infinity(), 77},
  };
  // -2^63 is exactly representable and fits. 2^63, larger values, NaN and infinity give the
  // fallback 77. Inside the range the fraction is cut toward zero, so -2.7 reads as -2 and -0.5 as
  // 0.
  Database db;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    db.setHeaderReal("$PDSIZE", c.stored);
    EXPECT_EQ(db.headerInt("$PDSIZE", 77), c.read);
  }
}

TEST(Database, StoringAnotherKindReplacesTheValueHeld) {
  Database db;
  // Each setter replaces the stored alternative. After the integer, a string read falls back;
  // after the point, an integer read gives its fallback 0 even though the point holds numbers.
  db.setHeaderInt("$ACADVER", 1032);
  EXPECT_EQ(db.headerString("$ACADVER", "fallback"), "fallback");
  EXPECT_EQ(db.headerInt("$ACADVER", 0), 1032);
  db.setHeaderPoint("$ACADVER", {1, 2, 3});
  EXPECT_EQ(db.headerInt("$ACADVER", 0), 0);
  EXPECT_EQ(db.headerPoint("$ACADVER", {}).y, 2);
  db.setHeaderString("$ACADVER", "AC1024");
  EXPECT_EQ(db.headerString("$ACADVER", ""), "AC1024");
  // A new name is added with the setter's kind, index 2 being the real alternative, which again
  // makes 19 entries.
  db.setHeaderReal("$NEW", 0.25);
  EXPECT_EQ(db.findHeader("$NEW")->index(), 2u);
  EXPECT_EQ(db.header.size(), 19u);
}

TEST(Database, ErasingContinuousInAnyCaseLeavesByBlockAndByLayer) {
  Database db;
  // Linetype names match in any case, and erasing removes the entry from both the items and the
  // order forEach follows. A second erase finds nothing and returns false.
  EXPECT_TRUE(db.linetypes.erase("continuous"));
  EXPECT_EQ(db.linetypes.find("Continuous"), nullptr);
  EXPECT_EQ(db.linetypes.order, (std::vector<std::string>{"ByBlock", "ByLayer"}));
  std::vector<std::string> visited;
  db.linetypes.forEach([&](const Linetype& t) { visited.push_back(t.name); });
  EXPECT_EQ(visited, (std::vector<std::string>{"ByBlock", "ByLayer"}));
  EXPECT_FALSE(db.linetypes.erase("continuous"));
}

TEST(Database, PaperSpaceEntitiesAreFlaggedAndBlockEntitiesAreNotCounted) {
  Database db;
  auto line = std::make_unique<LineEntity>();
  const Entity* expectedLine = line.get();
  // addModelSpaceEntity takes ownership and returns the pointer it stored, so the caller can keep
  // using the entity.
  const Entity* storedLine = db.addModelSpaceEntity(std::move(line));
  EXPECT_EQ(storedLine, expectedLine);
  EXPECT_FALSE(storedLine->paperSpace);
  const Entity* storedCircle = db.addPaperSpaceEntity(std::make_unique<CircleEntity>());
  EXPECT_TRUE(storedCircle->paperSpace);
  EXPECT_EQ(db.paperSpace.front().get(), storedCircle);

  Block block;
  block.name = "Door";
  block.addEntity(std::make_unique<LineEntity>());
  block.addEntity(std::make_unique<LineEntity>());
  db.blocks.put(std::move(block));
  // entityCount counts model and paper space only, so the two lines inside the block are not
  // included.
  EXPECT_EQ(db.entityCount(), 2u);
}

// Builds an app named QUORVANE whose items are all code 1005, with one item per given text.
XdataApp handleApp(std::vector<std::string> values) {
  XdataApp app{"QUORVANE", {}};
  for (std::string& value : values) {
    XdataItem item;
    item.code = 1005;
    item.text = std::move(value);
    app.items.push_back(std::move(item));
  }
  return app;
}

TEST(Database, ExtendedDataHandlesAreNamedWhereverTheEntityIs) {
  Database db;
  Entity* inModel = db.addModelSpaceEntity(std::make_unique<LineEntity>());
  // The texts probe the hex parsing: blanks anywhere are skipped and case is ignored, so 1F, 1 F
  // and a tab-padded 1f all name 0x1F. 1G, an empty or blank text, and the 17-digit
  // 1000000000000001F, more than 64 bits hold, name nothing.
  inModel->xdata = {handleApp({"1F", "1 F", "\t1f ", "1G", "", " ", "1000000000000001F", "2A"})};
  XdataItem textItem;
  textItem.text = "1F";
  // An item whose code is left at its default stays unnamed, even though its text is 1F.
  inModel->xdata[0].items.push_back(textItem);
  Entity* inPaper = db.addPaperSpaceEntity(std::make_unique<LineEntity>());
  inPaper->xdata = {handleApp({"2a"})};
  Block block;
  block.name = "Door";
  block.addEntity(std::make_unique<LineEntity>())->xdata = {handleApp({"1F"})};
  db.blocks.put(std::move(block));

  // Each handle maps to a table and a record name, which are stored in refTable and refName of
  // every matching item in model space, paper space and each block.
  db.resolveXdataHandles({{0x1F, {"LAYER", "Walls"}}, {0x2A, {"STYLE", "Notes"}}});

  const auto named = [](const XdataItem& item) { return item.refTable + ":" + item.refName; };
  const std::vector<XdataItem>& items = inModel->xdata[0].items;
  const char* expected[] = {"LAYER:Walls", "LAYER:Walls", "LAYER:Walls", ":", ":", ":", ":", "STYLE:Notes", ":"};
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(named(items[i]), expected[i]) << items[i].text;
  EXPECT_EQ(named(inPaper->xdata[0].items[0]), "STYLE:Notes");
  // The block is found as door, so block lookup ignores case.
  EXPECT_EQ(named(db.blocks.find("door")->entities[0]->xdata[0].items[0]), "LAYER:Walls");
}

}  // namespace
}  // namespace kdraw
