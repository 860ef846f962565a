/*
 * Tests how groups are written to and read from the native file. Group names are unique regardless
 * of case. In memory a group holds entity ids; in the file it holds the handles of model-space and
 * layout entities. On load those handles are mapped back to the new ids, and a bare members list
 * of ids is used only when no memberHandles member is given. The tables_test Folder fixture saves
 * a drawing to Json, loads Json members into a drawing returning a failure string, or does both in
 * one round trip.
 */
#include <gtest/gtest.h>

#include "native_tables_fixture.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/layout.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

// Adds a unit line to model space and returns the entity as given back by addEntity, so callers
// can read its id and handle.
Entity* groupsAddLine(Drawing& d) {
  return d.addEntity(std::make_unique<LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 1}));
}

TEST(NativeGroups, GroupTableAndMembersRefuseRepeats) {
  GroupTable table;
  Group* first = table.add("Doors");
  ASSERT_NE(first, nullptr);
  // The names differ only in case, so the second add is refused with nullptr.
  EXPECT_EQ(table.add("DOORS"), nullptr);
  first->addMember(5);
  first->addMember(3);
  // A repeated id is dropped and the first insertion order is kept, giving {5, 3}.
  first->addMember(5);
  EXPECT_EQ(first->members, (std::vector<std::uint64_t>{5, 3}));
}

TEST(NativeGroups, MembersTravelAsHandlesOfModelAndLayoutEntities) {
  Folder folder;
  Drawing from;
  Entity* model = groupsAddLine(from);
  Layout* sheet = from.layouts.add("Sheet");
  auto onSheet = std::make_unique<LineEntity>(math::Vector2{0, 0}, math::Vector2{2, 2});
  // The handle is set explicitly so the expected JSON can name 0x500.
  onSheet->handle = 0x500;
  Entity* sheetLine = sheet->add(std::move(onSheet));
  Group* group = from.groups.add("G");
  group->description = "pair";
  group->selectable = false;
  group->addMember(model->id);
  group->addMember(sheetLine->id);
  group->addMember(987654321);  // names no entity: left out
  const Json saved = folder.save(from);
  const Json expected = {{"name", "G"},
                         {"description", "pair"},
                         {"selectable", false},
                         {"memberHandles", {model->handle, 0x500}}};
  EXPECT_EQ(saved["groups"], Json::array({expected}));

  std::unordered_map<std::uint64_t, std::uint64_t> ids;
  // collectHandles maps handle to id for layout entities only. The model-space line is absent from
  // it and is not found by findLayoutEntity.
  from.layouts.collectHandles(ids);
  EXPECT_EQ(ids, (std::unordered_map<std::uint64_t, std::uint64_t>{{0x500, sheetLine->id}}));
  EXPECT_EQ(findLayoutEntity(from.layouts, model->id), nullptr);

  // Both members return: the layouts are read before the groups.
  Drawing to;
  ASSERT_EQ(folder.roundTrip(from, to), "");
  // Lookup by "g" finds "G", so group lookups ignore case.
  const Group* back = to.groups.find("g");
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->selectable);
  EXPECT_EQ(back->description, "pair");
  ASSERT_EQ(back->members.size(), 2u);
  // Ids are assigned afresh when loading, so each member is checked through its handle. The first
  // is found in model space and the second through the layouts.
  EXPECT_EQ(to.entityById(back->members[0])->handle, model->handle);
  EXPECT_EQ(findLayoutEntity(to.layouts, back->members[1])->handle, 0x500u);
}

TEST(NativeGroups, AGroupOfErasedMembersIsWrittenEmpty) {
  Folder folder;
  Drawing from;
  Entity* line = groupsAddLine(from);
  from.groups.add("Gone")->addMember(line->id);
  (void)from.removeEntity(line->id);
  const Json saved = folder.save(from);
  EXPECT_EQ(saved["groups"][0]["memberHandles"], Json::array());
  Drawing to;
  ASSERT_EQ(folder.roundTrip(from, to), "");
  ASSERT_NE(to.groups.find("Gone"), nullptr);
  EXPECT_TRUE(to.groups.find("Gone")->members.empty());
  // Indexing a non-const Json with a missing key yields null, whose empty() is true, so this holds
  // whether a fresh drawing writes an empty groups array or none.
  EXPECT_EQ(Drawing().groups.empty(), folder.save(Drawing())["groups"].empty());
}

TEST(NativeGroups, ReadingSkipsRepeatsNamelessGroupsAndBlockEntities) {
  Folder folder;
  Drawing d;
  Block* block = d.blocks.add("B");
  auto inside = std::make_unique<LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0});
  inside->handle = 0x900;
  block->entities.push_back(std::move(inside));
  // Group A's handles include a repeat, a block entity's handle and a handle of no entity, and
  // only the point's handle resolves. Its members list is ignored because memberHandles is
  // present. The group "a" repeats a name and the third group has no name, so both are skipped.
  // "Ids" keeps its raw id unchecked.
  const Json groups = Json::array({
      {{"name", "A"}, {"memberHandles", {0x20, 0x20, 0x900, 0x777}}, {"members", {1}}},
      {{"name", "a"}, {"members", {2}}},
      {{"members", {3}}},
      {{"name", "Ids"}, {"members", {123456789}}},
  });
  const Json entities = Json::array({{{"type", "Point"}, {"handle", 0x20}}});
  ASSERT_EQ(folder.load(d, {{"entities", entities}, {"groups", groups}}), "");
  ASSERT_EQ(d.groups.groups.size(), 2u);
  const Group* a = d.groups.find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->members, (std::vector<std::uint64_t>{d.entities().at(0)->id}));
  // selectable is true when the file does not give it.
  EXPECT_TRUE(a->selectable);
  EXPECT_EQ(d.groups.find("Ids")->members, (std::vector<std::uint64_t>{123456789}));
}

TEST(NativeGroups, MistypedMembersEndTheLoad) {
  Folder folder;
  // A name, selectable flag or handle of the wrong JSON type ends the load instead of being
  // skipped.
  for (const Json& group : {Json{{"name", 5}}, Json{{"name", "G"}, {"selectable", 1}},
                            Json{{"name", "G"}, {"memberHandles", {"x"}}}}) {
    SCOPED_TRACE(group.dump());
    Drawing d;
    const std::string failure = folder.load(d, {{"groups", {group}}});
    EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
  }
}

}  // namespace
}  // namespace torv::engine
