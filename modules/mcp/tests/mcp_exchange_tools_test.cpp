/*
 * Exercises the import and export tools on a session. STL, STEP and IGES imports either replace
 * the design or add to it as one undo step. The drawing formats are refused after their arguments
 * are checked. export_design picks its writer from the path's extension and flags. Flags of the
 * wrong kind go through an McpServer via mcpThreeServerCall, which turns the JSON library's type
 * error into an isError result rather than a tool refusal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <tuple>

#include "mcp_three_fixtures.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;
using testing::mcpCall;
using testing::mcpRefusal;
using testing::McpTempFolder;
using testing::mcpThreeAddBox;
using testing::mcpThreeServerCall;
using testing::mcpThreeWriteCube;

// Sums bodies over every component, so bodies added in imported components count too.
std::size_t mcpThreeBodyCount(const model::Design& design) {
  std::size_t n = 0;
  for (const model::Component& c : design.components) n += c.bodies.size();
  return n;
}

// Importing without as_new creates a new design and clears the session's file, so design_info
// reports null. A 12-triangle closed cube is reported as a solid.
TEST(McpThreeImportStl, AClosedCubeBecomesANewDesignWithoutAFile) {
  McpTempFolder folder;
  const std::string cube = folder.file("cube.stl");
  mcpThreeWriteCube(cube);
  McpSession session(nullptr);
  // A file is set first so the test can show the import clears it.
  session.file = folder.file("old.kxdesign");
  const std::string text = mcpCall(session, "import_stl", Json{{"path", cube}});
  EXPECT_EQ(text.rfind("Imported " + cube + " as a new design (12 triangles, a solid)\n{", 0), 0u) << text;
  const Json info = Json::parse(mcpCall(session, "design_info"));
  EXPECT_TRUE(info.at("file").is_null());
  EXPECT_EQ(info.at("bodies").at("count"), 1);
}

// The open mesh has 10 triangles and imports as a surface with a warning. The undo label is
// "Import " followed by the file name, and undoing removes the body.
TEST(McpThreeImportStl, IntoTheDesignIsOneUndoStepAndAnOpenMeshIsASurfaceWithAWarning) {
  McpTempFolder folder;
  const std::string open = folder.file("open.stl");
  mcpThreeWriteCube(open, false);
  McpSession session(nullptr);
  const std::string text = mcpCall(session, "import_stl", Json{{"path", open}, {"as_new", false}});
  EXPECT_EQ(
      text.rfind("Imported " + open + " into the design (10 triangles, a surface)\nWarning: the mesh does not close (",
                 0),
      0u)
      << text;
  EXPECT_EQ(mcpThreeBodyCount(*session.design), 1u);
  EXPECT_EQ(mcpCall(session, "undo"), "Undone: Import open.stl");
  EXPECT_EQ(mcpThreeBodyCount(*session.design), 0u);
}

// The truncated file is refused in both modes. The pointer check shows an as-new import did not
// replace the design object, and the body count shows nothing was added.
TEST(McpThreeImportStl, AFileTheReaderRefusesLeavesTheDesignAsItWas) {
  McpTempFolder folder;
  const std::string junk = folder.file("junk.stl");
  std::ofstream(junk) << "solid x\n facet normal 0 0 1\n";
  McpSession session(nullptr);
  mcpThreeAddBox(*session.design);
  const model::Design* before = session.design.get();
  for (const bool asNew : {true, false}) {
    const std::string refusal = mcpRefusal(session, "import_stl", Json{{"path", junk}, {"as_new", asNew}});
    EXPECT_EQ(refusal.rfind("The STL file ", 0), 0u) << refusal;
    EXPECT_EQ(session.design.get(), before);
    EXPECT_EQ(mcpThreeBodyCount(*session.design), 1u);
  }
}

// Missing and empty paths give one message naming each tool. A NUL inside the path is refused as
// in open_design.
TEST(McpThreeImports, EachNeedsAPath) {
  McpSession session(nullptr);
  for (const char* tool : {"import_stl", "import_dxf", "import_solids", "import_step"}) {
    EXPECT_EQ(mcpRefusal(session, tool), std::string(tool) + " needs a path.");
    EXPECT_EQ(mcpRefusal(session, tool, Json{{"path", ""}}), std::string(tool) + " needs a path.");
  }
  EXPECT_EQ(mcpRefusal(session, "import_stl", Json{{"path", std::string("a\0b", 3)}}),
            "\"path\" cannot hold a NUL character.");
}

// A flag of another kind is the JSON library's failure, not a refusal of the tool.
TEST(McpThreeImports, AFlagOfAnotherKindFailsThroughTheServer) {
  // Uses a server rather than a session because only the server turns the library exception into
  // an isError result.
  McpServer server(nullptr);
  const Json result = mcpThreeServerCall(server, "import_stl", Json{{"path", "x.stl"}, {"as_new", "yes"}});
  EXPECT_EQ(result.at("isError"), true);
  EXPECT_EQ(result.at("content").at(0).at("text"),
            "The server failed unexpectedly: [json.exception.type_error.302] type must be boolean, but is string");
}

// The box is first exported to produce the two input files. The IGES extension is upper case, yet
// it still picks the IGES reader. Importing as new leaves one body. Importing into the design adds
// a component named "part" after the file stem, and undo removes it.
TEST(McpThreeImportStep, ReadsStepAndIgesByTheExtensionAsNewOrIntoTheDesign) {
  McpTempFolder folder;
  McpSession session(nullptr);
  mcpThreeAddBox(*session.design);
  const std::string step = folder.file("part.stp"), iges = folder.file("part.IGS");
  ASSERT_EQ(mcpCall(session, "export_design", Json{{"path", step}}), "Wrote " + step + " (1 body)");
  ASSERT_EQ(mcpCall(session, "export_design", Json{{"path", iges}}), "Wrote " + iges + " (1 bodies, in mm)");

  EXPECT_EQ(
      mcpCall(session, "import_step", Json{{"path", iges}}).rfind("Imported " + iges + " as a new design (1 body, ", 0),
      0u);
  EXPECT_EQ(mcpThreeBodyCount(*session.design), 1u);
  const std::string into = mcpCall(session, "import_step", Json{{"path", step}, {"as_new", false}});
  EXPECT_EQ(into.rfind("Imported " + step + " into the design as \"part\" (1 body, 1 component)\n{", 0), 0u) << into;
  EXPECT_EQ(mcpThreeBodyCount(*session.design), 2u);
  EXPECT_EQ(mcpCall(session, "undo"), "Undone: Import part.stp");
  EXPECT_EQ(mcpThreeBodyCount(*session.design), 1u);
}

// A path without an extension goes to the STEP reader, shown by the refusal's prefix.
TEST(McpThreeImportStep, AFileWithoutAnExtensionIsReadAsStep) {
  McpTempFolder folder;
  const std::string bare = folder.file("model");
  std::ofstream(bare) << "not a model";
  McpSession session(nullptr);
  const std::string refusal = mcpRefusal(session, "import_step", Json{{"path", bare}});
  EXPECT_EQ(refusal.rfind("The STEP file ", 0), 0u) << refusal;
}

// The sketch name is checked before the availability refusal, so "Nope" is reported first. No call
// adds features beyond the test's own sketch, and the file is never written.
TEST(McpThreeDrawings, TheDrawingToolsSayTheyAreNotAvailableAfterCheckingWhatTheyCan) {
  McpTempFolder folder;
  McpSession session(nullptr);
  mcpThreeAddBox(*session.design);
  const std::string plate = folder.file("plate.dxf");
  EXPECT_EQ(mcpRefusal(session, "import_dxf", Json{{"path", plate}, {"sketch", "Nope"}}),
            "There is no sketch \"Nope\".");
  EXPECT_EQ(mcpRefusal(session, "import_dxf", Json{{"path", plate}}), "import_dxf is not available yet.");
  EXPECT_EQ(mcpRefusal(session, "import_solids", Json{{"path", plate}}), "import_solids is not available yet.");
  EXPECT_EQ(mcpRefusal(session, "export_design", Json{{"path", plate}}),
            "Writing the bodies as a .dxf or .dwg drawing is not available yet.");
  EXPECT_EQ(mcpRefusal(session, "export_design", Json{{"path", plate}, {"sketch", "Nope"}}),
            "There is no sketch \"Nope\".");
  const std::uint64_t xy = session.design->findComponent(session.design->root)->origin[0];
  (void)testing::mcpOk(session.design->addSketch(session.design->root, xy, "Outline"));
  EXPECT_EQ(mcpRefusal(session, "export_design", Json{{"path", plate}, {"sketch", "Outline"}}),
            "Writing a sketch as a .dxf or .dwg drawing is not available yet.");
  EXPECT_EQ(session.design->features.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(plate));
}

// Each case pairs arguments, expected reply and expected file. per_component writes
// parts/Design.step, and per_body writes bodies/Block.stl. The extension match ignores case, as
// a.STEP shows. Afterwards, exporting has left no regeneration pending and no undo steps.
TEST(McpThreeExport, TheExtensionAndTheFlagsChooseTheFile) {
  McpTempFolder folder;
  McpSession session(nullptr);
  mcpThreeAddBox(*session.design);
  const std::string step = folder.file("a.STEP"), stl = folder.file("a.stl"), mf = folder.file("a.3mf"),
                    png = folder.file("a.png"), jpeg = folder.file("a.jpeg"), parts = folder.file("parts"),
                    bodies = folder.file("bodies"), text = folder.file("a.stl.txt");
  const std::vector<std::tuple<Json, std::string, std::string>> cases{
      {Json{{"path", step}, {"schema", "ap242"}, {"units", "in"}}, "Wrote " + step + " (1 body)", step},
      {Json{{"path", stl}}, "Wrote " + stl + " (12 triangles)", stl},
      {Json{{"path", stl}, {"ascii", true}, {"deviation", 0.5}, {"angle", 30}}, "Wrote " + stl + " (12 triangles)",
       stl},
      {Json{{"path", mf}}, "Wrote " + mf + " (1 bodies, 12 triangles)", mf},
      {Json{{"path", png}}, "Wrote " + png, png},
      {Json{{"path", jpeg}}, "Wrote " + jpeg, jpeg},
      {Json{{"path", parts}, {"per_component", true}}, "Wrote " + parts + " (1 body)", parts + "/Design.step"},
      {Json{{"path", bodies}, {"per_body", true}}, "Wrote " + bodies + " (12 triangles)", bodies + "/Block.stl"},
  };
  for (const auto& [args, answer, written] : cases) {
    EXPECT_EQ(mcpCall(session, "export_design", args), answer) << args.dump();
    EXPECT_TRUE(std::filesystem::exists(written)) << written;
  }
  // Only the last extension counts, so a.stl.txt is refused. A missing path is refused with an
  // empty name.
  EXPECT_EQ(mcpRefusal(session, "export_design", Json{{"path", text}}),
            "A design is exported as .step, .stp, .igs, .iges, .stl, .3mf, .png, .jpg, .dxf or .dwg; \"" + text +
                "\" is none of them.");
  EXPECT_EQ(mcpRefusal(session, "export_design"),
            "A design is exported as .step, .stp, .igs, .iges, .stl, .3mf, .png, .jpg, .dxf or .dwg; \"\" is none of "
            "them.");
  EXPECT_FALSE(session.design->needsRegen());
  EXPECT_TRUE(session.design->undoNames().empty());
}

// With no body, the empty-design refusal comes first. The schema choice is case-sensitive, so
// "AP242" is refused even though extensions are matched without case.
TEST(McpThreeExport, RefusalsAreTheToolsOrTheExportersOwn) {
  McpTempFolder folder;
  McpSession empty(nullptr);
  EXPECT_EQ(mcpRefusal(empty, "export_design", Json{{"path", folder.file("a.step")}}),
            "There is nothing to export: the design has no body.");
  McpSession session(nullptr);
  mcpThreeAddBox(*session.design);
  EXPECT_EQ(mcpRefusal(session, "export_design", Json{{"path", folder.file("a.step")}, {"schema", "AP242"}}),
            "\"AP242\" is not a STEP schema: ap203, ap214 or ap242.");
  EXPECT_EQ(mcpRefusal(session, "export_design", Json{{"path", folder.file("a.stl")}, {"units", "furlong"}}),
            "\"furlong\" is not a unit a mesh is written in (mm, cm, m, in, ft).");
  EXPECT_EQ(mcpRefusal(session, "export_design", Json{{"path", std::string("a\0.stl", 6)}}),
            "\"path\" cannot hold a NUL character.");
}

// A body's name never takes a per-body file out of the folder it was given.
TEST(McpThreeExport, ABodyNamedLikeAParentFolderStaysInTheFolder) {
  // The body named "../x" is written as ".._x.stl" inside the given folder, and nothing appears
  // beside it.
  McpTempFolder folder;
  McpSession session(nullptr);
  mcpThreeAddBox(*session.design, "../x");
  const std::string bodies = folder.file("bodies");
  EXPECT_EQ(mcpCall(session, "export_design", Json{{"path", bodies}, {"per_body", true}}),
            "Wrote " + bodies + " (12 triangles)");
  EXPECT_TRUE(std::filesystem::exists(bodies + "/.._x.stl"));
  EXPECT_FALSE(std::filesystem::exists(folder.file("x.stl")));
}

// Flags are read when their rule is reached: a STEP path never reads per_body.
TEST(McpThreeExport, FlagsAndNumbersOfAnotherKindFailThroughTheServerWhenRead) {
  // Every case has an STL path, so the export reaches the rules that read per_component, per_body,
  // deviation and angle. Each of those reads throws the library's type error for a value of the
  // wrong kind.
  McpTempFolder folder;
  McpServer server(nullptr);
  const std::string step = folder.file("a.step"), stl = folder.file("a.stl");
  const std::string failed = "The server failed unexpectedly: [json.exception.type_error.302] type must be ";
  const std::vector<std::pair<Json, std::string>> cases{
      {Json{{"path", stl}, {"per_component", "yes"}}, failed + "boolean, but is string"},
      {Json{{"path", stl}, {"per_body", 1}}, failed + "boolean, but is number"},
      {Json{{"path", stl}, {"deviation", "0.1"}}, failed + "number, but is string"},
      {Json{{"path", stl}, {"angle", true}}, failed + "number, but is boolean"},
  };
  for (const auto& [args, text] : cases) {
    const Json result = mcpThreeServerCall(server, "export_design", args);
    EXPECT_EQ(result.at("isError"), true);
    EXPECT_EQ(result.at("content").at(0).at("text"), text) << args.dump();
  }
  // Reached no further than the STEP rule: the design has nothing to export.
  const Json result = mcpThreeServerCall(server, "export_design", Json{{"path", step}, {"per_body", "x"}});
  EXPECT_EQ(result.at("content").at(0).at("text"), "There is nothing to export: the design has no body.");
}

}  // namespace
}  // namespace torv::kest::headless
