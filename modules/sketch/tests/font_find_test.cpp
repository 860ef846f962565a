/*
 * Tests findFont against a scratch folder tree. Each test points WINDIR, LOCALAPPDATA,
 * XDG_DATA_HOME and XDG_DATA_DIRS into its own temp directory, creates placeholder font files, and
 * checks which path findFont returns. EnvironmentGuard saves each variable's earlier value before
 * changing it and restores the saved values in reverse on destruction, so a variable set twice
 * ends at its original value. The cases cover matching by case and extension, the order in which
 * folders are searched, subfolder search, skipped empty variables and refusal of anything but
 * regular files.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "font_fixtures.hpp"
#include "torv/sketch/font.hpp"

namespace torv::kest::sketch {
namespace {

namespace fs = std::filesystem;

// Sets or clears environment variables for one test and puts them back after.
class EnvironmentGuard {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    // A name set twice is saved twice, the first entry holding the value from before the test.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~EnvironmentGuard() {
    // Going in reverse restores the earliest saved value of each name last, so it wins.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first, it->second->c_str(), 1);
      else ::unsetenv(it->first);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// A scratch folder with the font folders of one test, removed after it; the
// font variables point into it and nowhere else.
class FontFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and separate tests in separate folders.
    root_ = fs::temp_directory_path() /
            ("torv-fonts-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left there by an earlier run that stopped before TearDown.
    fs::remove_all(root_);
    // Both data variables point at this empty folder, so system fonts cannot answer unless a test
    // redirects them.
    fs::create_directories(root_ / "empty");
    env_.set("WINDIR", (root_ / "windows").string());
    env_.set("LOCALAPPDATA", (root_ / "local").string());
    env_.set("XDG_DATA_HOME", (root_ / "empty").string());
    env_.set("XDG_DATA_DIRS", (root_ / "empty").string());
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path windowsFonts() const { return root_ / "windows" / "Fonts"; }
  fs::path localFonts() const { return root_ / "local" / "Microsoft" / "Windows" / "Fonts"; }

  fs::path file(const fs::path& path) {
    fs::create_directories(path.parent_path());
    // The contents are a placeholder; these tests only look at which path is returned.
    std::ofstream(path) << "font";
    return path;
  }

  fs::path root_;
  EnvironmentGuard env_;
};

TEST_F(FontFolders, NameFindsTheFileWhateverItsCaseOrExtension) {
  fs::path arial = file(windowsFonts() / "arial.ttf");
  // An absolute path to a missing file and a Windows-style path still resolve through the file
  // name alone.
  for (const char* name : {"arial", "Arial", "ARIAL", "arial.ttf", "Arial.TTF", "/elsewhere/missing/arial.ttf",
                           "C:\\Windows\\Fonts\\ARIAL"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(findFont(name), std::optional<fs::path>(arial));
  }
}

TEST_F(FontFolders, AnExistingFileIsItsOwnAnswer) {
  fs::path own = file(root_ / "mine" / "arial.ttf");
  file(windowsFonts() / "arial.ttf");
  EXPECT_EQ(findFont(own.string()), std::optional<fs::path>(own));
}

TEST_F(FontFolders, WindowsFolderComesBeforeTheLocalOneAndItBeforeDataFolders) {
  fs::path local = file(localFonts() / "Calibri.ttc");
  env_.set("XDG_DATA_DIRS", (root_ / "share").string());
  file(root_ / "share" / "fonts" / "calibri.ttf");
  // The local folder beats the data folders, and once a Windows copy exists it beats the local
  // one.
  EXPECT_EQ(findFont("calibri"), std::optional<fs::path>(local));
  fs::path windows = file(windowsFonts() / "calibri.ttf");
  EXPECT_EQ(findFont("calibri"), std::optional<fs::path>(windows));
}

TEST_F(FontFolders, DataFoldersAreSearchedThroughTheirSubfolders) {
  env_.set("XDG_DATA_HOME", (root_ / "home").string());
  // The double colon puts an empty entry in the list, which the search must get past.
  env_.set("XDG_DATA_DIRS", (root_ / "one").string() + "::" + (root_ / "two").string());
  fs::path deep = file(root_ / "two" / "fonts" / "truetype" / "family" / "Deep.ttf");
  EXPECT_EQ(findFont("deep"), std::optional<fs::path>(deep));
  fs::path home = file(root_ / "home" / "fonts" / "deep.ttf");
  // The data home is searched before the data dirs.
  EXPECT_EQ(findFont("deep"), std::optional<fs::path>(home));
}

TEST_F(FontFolders, UnsetOrEmptyWindowsVariablesAreSkipped) {
  file(windowsFonts() / "arial.ttf");
  env_.set("WINDIR", std::nullopt);
  EXPECT_EQ(findFont("arial"), std::nullopt);
  // An empty value is treated like an unset one.
  env_.set("WINDIR", "");
  EXPECT_EQ(findFont("arial"), std::nullopt);
}

TEST_F(FontFolders, OnlyRegularFilesCount) {
  fs::path target = file(root_ / "elsewhere" / "real.ttf");
  fs::create_directories(windowsFonts());
  // A symlink is refused even when it leads to a real file, by bare name or by full path.
  fs::create_symlink(target, windowsFonts() / "linked.ttf");
  fs::create_directories(windowsFonts() / "folder.ttf");
  EXPECT_EQ(findFont("linked"), std::nullopt);
  EXPECT_EQ(findFont("folder"), std::nullopt);
  EXPECT_EQ(findFont((windowsFonts() / "linked.ttf").string()), std::nullopt);
}

TEST_F(FontFolders, OtherExtensionsOnlyByTheirFullName) {
  fs::path otf = file(windowsFonts() / "Fancy.otf");
  EXPECT_EQ(findFont("fancy"), std::nullopt);
  EXPECT_EQ(findFont("fancy.otf"), std::optional<fs::path>(otf));
}

TEST_F(FontFolders, EmptyKeyFindsNothing) {
  // A file named just ".ttf" exists, yet an empty key and a path with an empty file name find
  // nothing.
  file(windowsFonts() / ".ttf");
  EXPECT_EQ(findFont(""), std::nullopt);
  EXPECT_EQ(findFont("some/folder/"), std::nullopt);
}

TEST_F(FontFolders, DejaVuSansIsFoundInTheSystemFonts) {
  // Needs DejaVuSans installed at the fixture's path under /usr/share.
  env_.set("XDG_DATA_DIRS", std::nullopt);  // the defaults hold /usr/share
  EXPECT_EQ(findFont("DejaVuSans"), std::optional<fs::path>(fontfixture::dejaVuPath()));
}

}  // namespace
}  // namespace torv::kest::sketch
