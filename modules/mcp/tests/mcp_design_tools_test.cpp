/*
 * Drives an McpSession through its tools with mcpCall and mcpRefusal. Checks the design_info
 * report, dispatch of unknown names, undo and redo, and new, open and save of design files. Some
 * tests read session.design and session.nextHandle directly. They confirm that refused or failed
 * calls leave the session as it was, and that replacing the design restarts handles at 1. The last
 * tests call lowerExtension, settleAssembly and featureErrorsJson directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "mcp_fixtures.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;
using testing::mcpCall;
using testing::mcpOk;
using testing::mcpRefusal;
using testing::McpTempFolder;

// design_info answers with its JSON as the reply text, so parsing it exposes the fields.
Json infoOf(McpSession& session) { return Json::parse(mcpCall(session, "design_info")); }

// A user-visible change with its own undo label.
std::string addSketchChange(model::Design& design) {
  // Sketches on the root component's first origin entry. The named transaction makes this one undo
  // step, and undo and redo echo its label.
  const std::uint64_t xy = design.findComponent(design.root)->origin[0];
  model::Design::Transaction step = design.beginTransaction("Add Plate");
  (void)mcpOk(design.addSketch(design.root, xy, "Plate"));
  // Closes the step. The test UndoIsRefusedWhileATransactionIsOpen shows that undo is refused
  // while a transaction is still open.
  step.commit();
  return "Add Plate";
}

// The key list pins the order of design_info's fields, not just their presence.
TEST(McpDesignInfo, AFreshSessionHasAnEmptyUnsavedDesign) {
  McpSession session(nullptr);
  const Json info = infoOf(session);
  EXPECT_EQ(info.at("name"), "Design");
  EXPECT_TRUE(info.at("file").is_null());
  EXPECT_EQ(info.at("unsaved_changes"), false);
  EXPECT_EQ(info.at("components"), 1);
  EXPECT_EQ(info.at("can_undo"), false);
  EXPECT_EQ(info.at("can_redo"), false);
  EXPECT_EQ(info.at("errors"), Json::array());
  std::vector<std::string> keys;
  for (const auto& [key, value] : info.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "file", "unsaved_changes", "identifier", "units", "components",
                                            "occurrences", "bodies", "features", "parameters", "needs_regeneration",
                                            "errors", "can_undo", "can_redo"}));
}

// Lookup is case-sensitive, and an empty name is refused the same way. The design is left without
// unsaved changes.
TEST(McpDispatch, UnknownNamesAreRefusedAndTheSessionIsUntouched) {
  McpSession session(nullptr);
  EXPECT_EQ(mcpRefusal(session, "Design_Info"), "There is no tool \"Design_Info\".");
  EXPECT_EQ(mcpRefusal(session, ""), "There is no tool \"\".");
  EXPECT_EQ(infoOf(session).at("unsaved_changes"), false);
}

TEST(McpDispatch, UndoAndRedoStepThroughTheChangeByItsLabel) {
  McpSession session(nullptr);
  EXPECT_EQ(mcpRefusal(session, "undo"), "There is nothing to undo.");
  const std::string label = addSketchChange(*session.design);
  EXPECT_EQ(infoOf(session).at("unsaved_changes"), true);
  EXPECT_EQ(mcpCall(session, "undo"), "Undone: " + label);
  EXPECT_EQ(session.design->features.size(), 0u);
  EXPECT_EQ(mcpCall(session, "redo"), "Redone: " + label);
  EXPECT_EQ(session.design->features.size(), 1u);
  EXPECT_EQ(mcpRefusal(session, "redo"), "There is nothing to redo.");
}

// The open transaction lives until the end of the test, so undo finds it still open.
TEST(McpDispatch, UndoIsRefusedWhileATransactionIsOpen) {
  McpSession session(nullptr);
  (void)addSketchChange(*session.design);
  model::Design::Transaction open = session.design->beginTransaction("Open");
  EXPECT_EQ(mcpRefusal(session, "undo"), "It cannot be undone now.");
}

// Runs twice so a second new_design is shown to behave the same. The reply is "A new design.\n"
// followed by design_info JSON; substr(14) skips that 14-character prefix.
TEST(McpDesignFiles, NewDesignReplacesTheDesignAndStartsHandlesAgain) {
  McpSession session(nullptr);
  (void)addSketchChange(*session.design);
  // Set above 1 so the test can show new_design restarts it.
  session.nextHandle = 4;
  for (int round = 0; round < 2; ++round) {
    const std::string text = mcpCall(session, "new_design");
    ASSERT_EQ(text.rfind("A new design.\n", 0), 0u);
    const Json info = Json::parse(text.substr(14));
    EXPECT_EQ(info.at("features"), 0);
    EXPECT_EQ(info.at("can_undo"), false);
    EXPECT_EQ(session.nextHandle, 1);
  }
}

// Missing, null and empty paths all give one message. The NUL case needs the explicit length of
// 15, because constructing from a plain C string would stop at the NUL.
TEST(McpDesignFiles, OpenRefusesMissingAndUnsafePaths) {
  McpSession session(nullptr);
  const struct {
    Json args;
    const char* says;
  } cases[] = {
      {Json::object(), "open_design needs a path."},
      {Json::parse(R"({"path":null})"), "open_design needs a path."},
      {Json::parse(R"({"path":""})"), "open_design needs a path."},
      {Json::parse(R"({"path":7})"), "\"path\" must be text."},
      {Json{{"path", std::string("a.kxdesign\0.txt", 15)}}, "\"path\" cannot hold a NUL character."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(mcpRefusal(session, "open_design", c.args), c.says);
  }
  EXPECT_EQ(mcpRefusal(session, "save_design", Json{{"path", std::string("b\0", 2)}}),
            "\"path\" cannot hold a NUL character.");
}

// The expected refusal is read from loading the same junk file into a spare design, so the test
// follows loadDesign's own message.
TEST(McpDesignFiles, AFailedOpenKeepsTheOpenDesign) {
  McpTempFolder folder;
  McpSession session(nullptr);
  (void)addSketchChange(*session.design);
  const std::string junk = folder.file("junk.kxdesign");
  std::ofstream(junk) << "not a design";
  model::Design probe(model::featureRegistry());
  const auto loaded = model::loadDesign(probe, junk, model::ResolveOptions{});
  ASSERT_TRUE(core::isError(loaded));
  EXPECT_EQ(mcpRefusal(session, "open_design", Json{{"path", junk}}), core::errorOf(loaded).message);
  EXPECT_EQ(session.design->features.size(), 1u);
  EXPECT_EQ(infoOf(session).at("unsaved_changes"), true);
}

// Before any file is known, saving without a path is refused. After a save with a path the session
// keeps that path, so removing the file and saving again rewrites it.
TEST(McpDesignFiles, SaveNeedsAFileThenKeepsIt) {
  McpTempFolder folder;
  McpSession session(nullptr);
  EXPECT_EQ(mcpRefusal(session, "save_design"), "The design has no file yet: give save_design a path.");
  (void)addSketchChange(*session.design);
  const std::string path = folder.file("plate.kxdesign");
  EXPECT_EQ(mcpCall(session, "save_design", Json{{"path", path}}), "Saved " + path);
  Json info = infoOf(session);
  EXPECT_EQ(info.at("file"), path);
  EXPECT_EQ(info.at("unsaved_changes"), false);
  EXPECT_EQ(info.at("can_undo"), true);  // saving keeps the history
  std::filesystem::remove(path);
  EXPECT_EQ(mcpCall(session, "save_design"), "Saved " + path);
  EXPECT_TRUE(std::filesystem::exists(path));
}

// Saves, clears with new_design, then reopens. The text after "Opened <path>\n" must start with
// '{', meaning no note lines came before the JSON.
TEST(McpDesignFiles, OpenReplacesTheDesignWithTheFile) {
  McpTempFolder folder;
  McpSession session(nullptr);
  (void)addSketchChange(*session.design);
  const std::string path = folder.file("plate.kxdesign");
  (void)mcpCall(session, "save_design", Json{{"path", path}});
  (void)mcpCall(session, "new_design");
  // Set above 1 so the test can show open_design restarts handles as new_design does.
  session.nextHandle = 3;
  const std::string text = mcpCall(session, "open_design", Json{{"path", path}});
  const std::string head = "Opened " + path + "\n";
  ASSERT_EQ(text.rfind(head, 0), 0u) << text;
  ASSERT_EQ(text.at(head.size()), '{') << "no note lines were expected: " << text;
  const Json info = Json::parse(text.substr(head.size()));
  EXPECT_EQ(info.at("file"), path);
  EXPECT_EQ(info.at("features"), 1);
  EXPECT_EQ(info.at("unsaved_changes"), false);
  EXPECT_EQ(info.at("can_undo"), false);
  EXPECT_EQ(session.nextHandle, 1);
}

// Only the last dot of the final path part counts, and backslashes also separate folders. Dot
// files, "." and ".." give nothing, and a trailing dot gives ".". Text after a ':' is dropped, as
// in "x.step:stream".
TEST(McpDispatch, LowerCaseExtension) {
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"/a/b/Part.STEP", ".step"}, {"C:\\x\\y.IgS", ".igs"}, {"part", ""},       {".bashrc", ""},
      {"/a/..", ""},               {"/a/.", ""},             {"name.", "."},     {"a.b.Stl", ".stl"},
      {"x.step:stream", ".step"},  {"dir.d/file", ""},       {"f.tar.GZ", ".gz"}, {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(lowerExtension(c.path), c.extension);
  }
}

// A design with only a sketch keeps the same recipe text after settleAssembly, and no feature
// errors are reported.
TEST(McpDispatch, AssemblyWithoutJointsOrPatternsIsLeftAlone) {
  model::Design design(model::featureRegistry());
  (void)addSketchChange(design);
  const std::string before = model::recipeText(design);
  settleAssembly(design);
  EXPECT_EQ(model::recipeText(design), before);
  EXPECT_EQ(featureErrorsJson(design), Json::array());
}

}  // namespace
}  // namespace torv::kest::headless
