#pragma once

#include <string>
#include <vector>

#include "classes_one_fixtures.hpp"
#include "torv/core/platform.hpp"

namespace torv::kest::script::testing {

struct DesignCoreRun {
  bool ok = false;
  std::string output;
  std::string error;
};

// Writes the script to a file and runs it as the command-line program does,
// with the design current and bound to `d` (None without a design).
inline DesignCoreRun designCoreRun(model::Design* design, const std::string& body,
                                   const std::vector<std::string>& args = {}) {
  TempFolder folder("design-core-run");
  const auto file = folder.write("core.py", std::string("import quorvane as q\n") + (design ? "d = q.design()\n" : "") + body);
  setCurrentDesign(design, {});
  auto r = startedHost().runFile(file, args);
  setCurrentDesign(nullptr, {});
  return {r.ok, r.output, r.error};
}

// attempt(call) prints the call's refusal, "TypeError" or "RuntimeError"
// for the binding library's own, or "ok" when it passes.
inline const char* const kDesignCoreTry =
    "def attempt(call):\n"
    "    try:\n"
    "        call()\n"
    "        print('ok')\n"
    "    except q.Error as e:\n"
    "        print(e)\n"
    "    except TypeError:\n"
    "        print('TypeError')\n"
    "    except RuntimeError:\n"
    "        print('RuntimeError')\n";

// The script's output; a script that fails is a test failure.
inline std::string designCoreRunOk(model::Design& design, const std::string& body) {
  const auto run = designCoreRun(&design, kDesignCoreTry + body);
  EXPECT_TRUE(run.ok) << run.error;
  return run.output;
}

}  // namespace torv::kest::script::testing
