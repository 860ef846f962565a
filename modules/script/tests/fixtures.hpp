#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <pybind11/pybind11.h>
#include <pybind11/eval.h>

#include "torv/script/script_error.hpp"
#include "torv/script/script_host.hpp"

namespace torv::kest::script::testing {

// The shared host, started; the interpreter outlives every test.
inline ScriptHost& startedHost() {
  auto& host = scriptHost();
  EXPECT_TRUE(host.start()) << host.lastError();
  return host;
}

// A Python expression's value, in the main module's namespace.
inline pybind11::object eval(const char* expression) {
  return pybind11::eval(expression, pybind11::module_::import("__main__").attr("__dict__"));
}

// How running the code in the scope fails: "Error: <message>" for the
// module's Error, the Python type's name otherwise, "" when it runs.
inline std::string raisedIn(const pybind11::object& scope, const std::string& code) {
  try {
    pybind11::exec(code, scope);
  } catch (const pybind11::error_already_set& e) {
    const std::string type = pybind11::str(e.type().attr("__name__"));
    return type == "Error" ? "Error: " + pybind11::str(e.value()).cast<std::string>() : type;
  }
  return "";
}

// How a reader fails: "Error: <message>" for a refusal of ours, the Python
// type's name for a binding or Python error, "" when it does not fail.
template <class F>
std::string failure(F&& read) {
  try {
    (void)read();
  } catch (const ScriptError& e) {
    return std::string("Error: ") + e.what();
  } catch (const pybind11::cast_error&) {
    return "RuntimeError";
  } catch (const pybind11::error_already_set& e) {
    return pybind11::str(e.type().attr("__name__"));
  }
  return "";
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
