#pragma once

// Saving and loading drawings through files of a folder of their own, for
// the tests of the drawing file's tables.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "torv/engine/drawing.hpp"
#include "torv/engine/native_file.hpp"

namespace torv::engine::tables_test {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class Folder {
 public:
  Folder() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("native_tables_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The drawing's saved root; null when the save failed.
  Json save(const Drawing& d) const {
    const fs::path out = path_ / "out.kxcad";
    if (!io::native::saveNative(d, out).empty()) return nullptr;
    std::ifstream in(out, std::ios::binary);
    return Json::parse(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }

  // Loads a file made of the format mark and the given members; the
  // loader's failure text, empty on success.
  std::string load(Drawing& d, Json members) const {
    members["format"] = "skelmar";
    const fs::path in = path_ / "in.kxcad";
    std::ofstream(in, std::ios::binary) << members.dump();
    return io::native::loadNative(d, in);
  }

  // Saves the drawing and loads the file into the other one.
  std::string roundTrip(const Drawing& from, Drawing& to) const {
    const fs::path file = path_ / "trip.kxcad";
    const std::string failure = io::native::saveNative(from, file);
    return failure.empty() ? io::native::loadNative(to, file) : failure;
  }

 private:
  fs::path path_;
};

}  // namespace torv::engine::tables_test
