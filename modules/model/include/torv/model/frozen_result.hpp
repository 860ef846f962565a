#pragma once

#include <string>
#include <vector>

#include "torv/model/feature_result.hpp"
#include "torv/model/id.hpp"

namespace torv::kest::model {

// What a frozen feature keeps instead of computing: what it made when the
// file it came from was saved. Held through a shared pointer to const and
// never changed once made.
struct FrozenResult {
  std::vector<MadeBody> writes;
  std::vector<BodyId> created;  // in creation order
  std::vector<AssemblyReplacement> replaces;
  std::string application;  // of the program that saved the file
  std::string kernel;       // the version of that program's geometry kernel
};

}  // namespace torv::kest::model
