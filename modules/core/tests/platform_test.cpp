/*
 * Exercises the whole-file write helpers against a real temporary folder. writeWhole reports
 * failures as a result with a code and a message, while replaceWhole gives nothing on success and
 * otherwise the step that failed with its system error. Each case forces a failure at one step,
 * either creating the neighbour file beside the target or moving it over the target. It then
 * checks that the target keeps its old content and that no neighbour is left behind. ScratchFolder
 * gives each test its own folder and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "torv/core/platform.hpp"

namespace torv::core::platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : path_(fs::temp_directory_path() / ("quorvane-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    // The error_code overload keeps a removal failure from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string contentOf(const fs::path& p) {
  // Binary mode keeps embedded NUL bytes and line endings exactly as written.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WriteWhole, ReplacesTheTargetAndLeavesNoNeighbour) {
  ScratchFolder folder("write-whole");
  const fs::path target = folder.path() / "part.kxdesign";
  ASSERT_FALSE(isError(writeWhole(target, "old", ".saving")));
  // The explicit length of 9 keeps the NUL byte, where a plain C string would stop; this second
  // write also shows that existing content is replaced.
  ASSERT_FALSE(isError(writeWhole(target, std::string("new\0bytes", 9), ".saving")));
  EXPECT_EQ(contentOf(target), std::string("new\0bytes", 9));
  EXPECT_FALSE(fs::exists(neighbourOf(target, ".saving")));
  // The neighbour's name is the target's full file name with the suffix appended.
  EXPECT_EQ(neighbourOf(target, ".part").filename(), "part.kxdesign.part");
}

TEST(WriteWhole, FailureToCreateTheNeighbourLeavesTheTargetIntact) {
  ScratchFolder folder("write-fails");
  const fs::path target = folder.path() / "model.step";
  ASSERT_FALSE(isError(writeWhole(target, "precious", ".part")));
  // A folder where the neighbour would go makes its creation fail.
  fs::create_directory(neighbourOf(target, ".part"));
  auto r = writeWhole(target, "replacement", ".part");
  ASSERT_TRUE(isError(r));
  EXPECT_EQ(errorOf(r).code, code::writeFailed);
  EXPECT_EQ(contentOf(target), "precious");
}

TEST(WriteWhole, FailureToMoveRemovesTheNeighbourAndKeepsTheTarget) {
  ScratchFolder folder("move-fails");
  // A non-empty folder cannot be replaced by a file.
  const fs::path target = folder.path() / "busy";
  // The target is a non-empty directory, so creating the neighbour succeeds but moving it over the
  // target fails.
  fs::create_directories(target / "inside");
  auto r = writeWhole(target, "bytes", ".tmp");
  ASSERT_TRUE(isError(r));
  EXPECT_EQ(errorOf(r).code, code::writeFailed);
  // The message has to name the target.
  EXPECT_NE(errorOf(r).message.find("busy"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_FALSE(fs::exists(neighbourOf(target, ".tmp")));
}

TEST(WriteWhole, MissingFolderIsAWriteFailure) {
  ScratchFolder folder("no-folder");
  auto r = writeWhole(folder.path() / "absent" / "x.csv", "a", ".part");
  ASSERT_TRUE(isError(r));
  EXPECT_EQ(errorOf(r).code, code::writeFailed);
}

TEST(ReplaceWhole, TellsTheStepThatFailed) {
  ScratchFolder folder("replace-steps");
  const fs::path target = folder.path() / "d.kxdesign";
  // An empty result means success.
  EXPECT_FALSE(replaceWhole(target, "new", ".saving"));
  EXPECT_EQ(contentOf(target), "new");

  auto missing = replaceWhole(folder.path() / "absent" / "d.kxdesign", "x", ".saving");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->step, WriteFailure::create);
  EXPECT_EQ(missing->error, ENOENT);
  // A missing parent folder fails with ENOENT at the create step and is not created.
  EXPECT_FALSE(fs::exists(folder.path() / "absent"));

  const fs::path busy = folder.path() / "busy";
  fs::create_directories(busy / "inside");
  auto moved = replaceWhole(busy, "x", ".saving");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->step, WriteFailure::move);
  EXPECT_FALSE(fs::exists(neighbourOf(busy, ".saving")));
  EXPECT_TRUE(fs::is_directory(busy / "inside"));
}

}  // namespace
}  // namespace torv::core::platform
