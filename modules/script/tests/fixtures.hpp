#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "torv/script/script_host.hpp"

namespace torv::kest::script::testing {

// The shared host, started; the interpreter outlives every test.
inline ScriptHost& startedHost() {
  auto& host = scriptHost();
  EXPECT_TRUE(host.start()) << host.lastError();
  return host;
}

// A fresh folder under the temporary folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / ("quorvane-script-" + name)) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// Sets the working folder for a scope.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

}  // namespace torv::kest::script::testing
