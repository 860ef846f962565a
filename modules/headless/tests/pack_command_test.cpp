/*
 * Runs pack on an assembly that links a second design file. Checks the list of sources and pack
 * names it prints, the files it writes, and exit codes 0, 1 and 2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/insert_component.hpp"
#include "torv/model/pack_and_go.hpp"

namespace torv::kest::headless::testing {
namespace {

// "assembly.kxdesign" placing "leg.kxdesign", a 5 mm cube, as a linked
// component; the assembly's path.
std::string packAssembly(const TempFolder& folder) {
  DesignBench leg;
  (void)ok(leg.d.addBody(leg.d.root, ok(geom::makeBox(geom::Frame{}, 5, 5, 5)), "Cube"));
  const std::string legPath = leg.saved(folder, "leg.kxdesign");
  DesignBench assembly;
  (void)ok(model::insertComponent(assembly.d, legPath, assembly.d.root, math::Matrix4{}, ""));
  return assembly.saved(folder, "assembly.kxdesign");
}

// Pack prints each source normalized with forward slashes, so the expected text is built the same
// way.
std::string packSource(const std::string& path) { return model::normalPath(path).generic_string(); }

TEST(PackCommand, ListsEveryFileCopiedWithItsNameInThePack) {
  TempFolder folder;
  const std::string assembly = packAssembly(folder);
  const std::string out = folder.file("packed");
  const Ran r = runCli({"pack", assembly, "--output", out});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, packSource(assembly) + "\tassembly.kxdesign\n" + packSource(folder.file("leg.kxdesign")) +
                       "\tleg.kxdesign\n");
  // A folder output holds both files side by side under their own names.
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("packed/assembly.kxdesign")));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("packed/leg.kxdesign")));
}

TEST(PackCommand, AMissingLinkedFileIsListedAndGivesExitTwo) {
  TempFolder folder;
  const std::string assembly = packAssembly(folder);
  std::filesystem::remove(folder.file("leg.kxdesign"));
  const std::string zip = folder.file("out.zip");
  const Ran r = runCli({"pack", assembly, "--output", zip});
  EXPECT_EQ(r.code, 2) << r.err;
  // Checks a prefix only: the reason after "assembly.kxdesign: " is not compared.
  EXPECT_EQ(r.out.rfind(packSource(assembly) + "\tassembly.kxdesign\nmissing\tassembly.kxdesign: ", 0), 0u) << r.out;
  // The ZIP is still written even though the linked file is missing.
  EXPECT_TRUE(std::filesystem::is_regular_file(zip));

  // A ZIP is always new: the second run is refused and leaves the first.
  const auto size = std::filesystem::file_size(zip);
  const Ran again = runCli({"pack", assembly, "--output", zip});
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err.rfind("Pack and Go: ", 0), 0u) << again.err;
  EXPECT_EQ(again.err.substr(again.err.size() - 2), ".\n");
  EXPECT_EQ(std::filesystem::file_size(zip), size);
}

TEST(PackCommand, NeedsOneDesignAndAnOutput) {
  // A missing output, a missing design and two designs each give exit 1 and this same usage line.
  const std::string usage = "Usage: quorvane-cli pack <design> --output <folder|file.zip>\n";
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"pack", "d.kxdesign"}, {"pack", "--output", "o.zip"},
                                             {"pack", "a", "b", "--output", "o.zip"}}) {
    const Ran r = runCli(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, usage);
  }
  const Ran missing = runCli({"pack", "no-such.kxdesign", "--output", "never.zip"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err.rfind("Pack and Go: ", 0), 0u) << missing.err;
  // The relative path looks in the working directory, where the failed run must have made nothing.
  EXPECT_FALSE(std::filesystem::exists("never.zip"));
}

}  // namespace
}  // namespace torv::kest::headless::testing
