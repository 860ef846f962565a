#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "torv/headless/design_files.hpp"
#include "torv/headless/dispatch.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::headless::testing {

// What one run of the command line gave.
struct Ran {
  int code = 0;
  std::string out;
  std::string err;
};

inline Ran runCli(const std::vector<std::string>& args, const std::string& input = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code = run(args, in, out, err);
  return {code, out.str(), err.str()};
}

template <class T>
const T& ok(const core::Result<T>& r) {
  if (core::isError(r)) ADD_FAILURE() << "unexpected error: " << core::errorOf(r).message;
  return std::get<0>(r);
}

// A folder of its own for one test, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("quorvane-headless-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A design on the process registry, which holds the sketch type.
struct DesignBench {
  model::Design d{model::featureRegistry()};

  // Saves the design under `name` in the folder; its path.
  std::string saved(const TempFolder& folder, const std::string& name = "part.kxdesign") {
    const std::string path = folder.file(name);
    saveDesignFile(d, path);
    return path;
  }
};

}  // namespace torv::kest::headless::testing
