#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace torv::kest::model {
class Design;
}

// The command line's one entry: the words after the program name in, the
// exit code out (0 done, 1 it could not be done, 2 done but the result has
// something wrong). Data goes to `out`; refusals and notes go to `err`.
namespace torv::kest::headless {

// Never lets a Failure or another standard exception out.
[[nodiscard]] int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
// "Quorvane " and the version: what `version` prints and what saving writes
// as the application.
[[nodiscard]] std::string versionText();
// Every line of `help`, each ending in "\n".
[[nodiscard]] const std::string& helpText();
// One "Error: " line on `err` per feature in error, in timeline order;
// 2 when it wrote one, else 0.
[[nodiscard]] int reportFeatureErrors(const model::Design& design, std::ostream& err);

}  // namespace torv::kest::headless
