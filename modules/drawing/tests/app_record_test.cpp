/*
 * Tests how an AppRecord is turned into a list of xdata items and read back, along with the typed
 * tag helpers built on it. The first item holds the prefixed kind under code 1000, and the second
 * holds the version as a 32-bit integer under 1070. Each field then adds a key item under 1000,
 * followed by either a real or a 1071 count and that many text chunks. The tests cover chunking,
 * key order, lenient decoding, rejected lists, and writing records onto entities beside other
 * applications' xdata.
 */
#include "torv/drawing/app_record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "torv/drawing/record_tags.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"

namespace torv::kest::drawing::detail {
namespace {

using engine::XdataValue;
using Items = std::vector<XdataValue>;

// The head every encoded record starts with: the kind behind the "QUORVANE:" prefix and version 1.
Items recordHead(std::string kind) { return {{1000, "QUORVANE:" + kind}, {1070, std::int32_t{1}}}; }

TEST(AppRecord, EmptyRecordIsTwoItemsAndReadsBack) {
  const AppRecord record{"sheet", 1, {}};
  const Items items = encodeAppRecord(record);
  EXPECT_EQ(items, recordHead("sheet"));
  const auto back = decodeAppRecord(items);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->kind, "sheet");
  EXPECT_EQ(back->version, 1);
  EXPECT_TRUE(back->fields.empty());
}

TEST(AppRecord, TextsAreCutIn250ByteChunksAndJoinedBack) {
  // "é" is two bytes; at offset 249 it is split between the first two chunks.
  std::string split(249, 'a');
  split += "\xC3\xA9";
  split += std::string(10, 'b');
  // A text takes ceil(size / 250) chunks, and at least one: "" gives 1, 251 bytes give 2, 501 give
  // 3, and the 261-byte split text gives 2.
  const struct { std::string text; std::size_t chunks; } cases[] = {
      {"", 1}, {"x", 1}, {std::string(250, 'y'), 1}, {std::string(251, 'z'), 2}, {std::string(500, 'w'), 2},
      {std::string(501, 'v'), 3}, {split, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    AppRecord record{"curve", 1, {}};
    record.fields["path"] = c.text;
    const Items items = encodeAppRecord(record);
    // Two head items, the key, the count and the chunks.
    ASSERT_EQ(items.size(), 4 + c.chunks);
    EXPECT_EQ(items[2], (XdataValue{1000, std::string("path")}));
    EXPECT_EQ(items[3], (XdataValue{1071, static_cast<std::int32_t>(c.chunks)}));
    for (std::size_t i = 4; i < items.size(); ++i) {
      EXPECT_EQ(items[i].code, 1000);
      EXPECT_LE(std::get<std::string>(items[i].value).size(), 250u);
    }
    const auto back = decodeAppRecord(items);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->text("path"), c.text);
  }
}

TEST(AppRecord, FieldsAreEncodedInByteOrderOfKeys) {
  const ViewLink link{"a.kxdesign", "id-1", 7, "Plate", "", "{}", ""};
  std::vector<std::string> keys;
  const Items items = encodeAppRecord(viewRecord(link));
  // A stride of 3 holds because each field here is a key, a count and one chunk. The empty
  // representation and stamp leave no fields, and "component" sorts before "componentName" as the
  // shorter prefix.
  for (std::size_t k = 2; k < items.size(); k += 3) keys.push_back(std::get<std::string>(items[k].value));
  EXPECT_EQ(keys, (std::vector<std::string>{"component", "componentName", "definition", "design", "designId"}));
}

TEST(AppRecord, OnlyTheFirstTwoItemsAlternativesAreTested) {
  // Code 1001 in the first item and 1071 in the second are still accepted. The real under 1041
  // reads as a number field.
  Items items = {{1001, std::string("QUORVANE:curve")}, {1071, std::int32_t{4}}, {1000, std::string("w")},
                 {1041, 2.5}};
  const auto record = decodeAppRecord(items);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->kind, "curve");
  EXPECT_EQ(record->version, 4);
  EXPECT_EQ(record->number("w"), 2.5);
  // A number field has no text view.
  EXPECT_FALSE(record->text("w").has_value());
}

TEST(AppRecord, MalformedListsGiveNoRecord) {
  const auto withTail = [](Items tail) {
    Items items = recordHead("curve");
    items.insert(items.end(), tail.begin(), tail.end());
    return items;
  };
  // Besides bad heads, a count that is 0, runs past the end or is near the 32-bit limit is
  // refused, and a key under code 1001 is refused although the head accepts that code.
  const struct { Items items; const char* why; } cases[] = {
      {{{1000, std::string("QUORVANE:curve")}}, "one item"},
      {{{1000, std::string("QUORVANE:curve")}, {1070, 1.0}}, "a real second item"},
      {{{1000, std::string("QUORVANX:curve")}, {1070, std::int32_t{1}}}, "another prefix"},
      {withTail({{1000, std::string("k")}, {1071, std::int32_t{3}}, {1000, std::string("a")},
                 {1000, std::string("b")}}),
       "a count past the end"},
      {withTail({{1000, std::string("k")}, {1071, std::int32_t{0}}, {1000, std::string("a")}}), "a count of 0"},
      {withTail({{1000, std::string("k")}, {1071, std::numeric_limits<std::int32_t>::max()},
                 {1000, std::string("a")}}),
       "a count near the 32-bit limit"},
      {withTail({{1000, std::string("k")}, {1071, std::int32_t{1}}, {1000, 1.5}}), "a chunk that is no text"},
      {withTail({{1001, std::string("k")}, {1040, 1.0}}), "a key under 1001"},
      {withTail({{1000, std::int32_t{3}}, {1040, 1.0}}), "an integer key"},
      {withTail({{1000, std::string("k")}, {1000, std::string("v")}}), "a value that is no real"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(decodeAppRecord(c.items).has_value());
  }
}

TEST(AppRecord, DanglingKeyIsIgnoredAndRepeatedKeyKeepsTheLater) {
  Items items = recordHead("mark");
  // Key "a" gets a real and then a text, and the later text wins. The last key has no value after
  // it and is dropped.
  items.insert(items.end(), {{1000, std::string("a")}, {1040, 1.0}, {1000, std::string("a")},
                             {1071, std::int32_t{1}}, {1000, std::string("t")}, {1000, std::string("dangling")}});
  const auto record = decodeAppRecord(items);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->fields.size(), 1u);
  EXPECT_EQ(record->text("a"), "t");
  EXPECT_FALSE(record->number("a").has_value());
}

TEST(AppRecord, WritingReplacesTheRecordAndKeepsOtherApplications) {
  engine::Drawing drawing;
  engine::LineEntity line({0, 0}, {1, 1});
  line.setXdata("OTHER", {{1000, std::string("keep")}});
  // Writing again replaces the whole record: after the hatch write, no curve tag is left, while
  // the OTHER application's xdata stays.
  writeAppRecord(drawing, line, curveRecord({"e1", false, false, 5, ""}));
  writeAppRecord(drawing, line, hatchRecord({9, "", "steel", "ANSI31"}));
  EXPECT_TRUE(drawing.appIds.contains("QUORVANE"));
  ASSERT_NE(line.xdata("OTHER"), nullptr);
  EXPECT_EQ(line.xdata("OTHER")->size(), 1u);
  const auto record = appRecordOf(line);
  ASSERT_TRUE(record.has_value());
  EXPECT_FALSE(curveTagOf(*record).has_value());
  const auto hatch = hatchTagOf(*record);
  ASSERT_TRUE(hatch.has_value());
  EXPECT_EQ(hatch->body, 9u);
  EXPECT_EQ(hatch->material, "steel");
  EXPECT_EQ(hatch->pattern, "ANSI31");
  EXPECT_EQ(hatch->path, "");
  engine::LineEntity bare({0, 0}, {1, 0});
  EXPECT_FALSE(appRecordOf(bare).has_value());
}

TEST(RecordTags, TypedViewsReadBackWhatWasWritten) {
  // The largest 64-bit id survives the round trip, which a double could not hold exactly.
  const CurveTag curve{"edge 3", true, false, std::numeric_limits<std::uint64_t>::max(), "a/b"};
  const auto readCurve = curveTagOf(*decodeAppRecord(encodeAppRecord(curveRecord(curve))));
  ASSERT_TRUE(readCurve.has_value());
  EXPECT_EQ(readCurve->name, curve.name);
  EXPECT_TRUE(readCurve->silhouette);
  EXPECT_FALSE(readCurve->cut);
  EXPECT_EQ(readCurve->body, curve.body);
  EXPECT_EQ(readCurve->path, curve.path);

  const ViewLink view{"../a.kxdesign", "d1", 12, "Bracket", "simplified", "{\"k\":1}", "f00"};
  const auto readView = viewLinkOf(*decodeAppRecord(encodeAppRecord(viewRecord(view))));
  ASSERT_TRUE(readView.has_value());
  EXPECT_EQ(readView->design, view.design);
  EXPECT_EQ(readView->designId, view.designId);
  EXPECT_EQ(readView->component, view.component);
  EXPECT_EQ(readView->componentName, view.componentName);
  EXPECT_EQ(readView->representation, view.representation);
  EXPECT_EQ(readView->definition, view.definition);
  EXPECT_EQ(readView->stamp, view.stamp);
}

TEST(RecordTags, OptionalFieldsAreLeftOutWhenEmpty) {
  // With the optional fields empty or false, these are the counts of fields that remain.
  EXPECT_EQ(curveRecord({"n", false, false, 0, ""}).fields.size(), 2u);
  EXPECT_EQ(hatchRecord({0, "", "", ""}).fields.size(), 2u);
  EXPECT_EQ(viewRecord({}).fields.size(), 5u);
}

TEST(RecordTags, IdsAndFlagsReadLeniently) {
  // Ids take leading digits and fall back to 0 otherwise: "12ab" gives 12, while overflow, "",
  // "-5" and " 5" give 0.
  const struct { const char* body; std::uint64_t id; } ids[] = {
      {"18446744073709551616", 0}, {"12ab", 12}, {"", 0}, {"-5", 0}, {" 5", 0}, {"18446744073709551615", UINT64_MAX},
  };
  for (const auto& c : ids) {
    SCOPED_TRACE(c.body);
    AppRecord record{"curve", 1, {{"body", std::string(c.body)}}};
    EXPECT_EQ(curveTagOf(record)->body, c.id);
  }
  // A NaN flag reads true, a flag given as the text "1" reads false, and a body given as a real
  // reads 0.
  AppRecord flags{"curve", 1, {{"silhouette", std::nan("")}, {"cut", std::string("1")}, {"body", 3.0}}};
  const auto tag = curveTagOf(flags);
  EXPECT_TRUE(tag->silhouette);
  EXPECT_FALSE(tag->cut);
  EXPECT_EQ(tag->body, 0u);
  // Kinds are compared case by case, so "Curve" gives no curve tag.
  EXPECT_FALSE(curveTagOf(AppRecord{"Curve", 1, {}}).has_value());
}

}  // namespace
}  // namespace torv::kest::drawing::detail
