#pragma once

#include <iosfwd>
#include <string>

#include "torv/model/design_file.hpp"

// Opening and saving a design the same way for every command. Both turn an
// error of the core into a Failure, so a command never sees an error value.
namespace torv::kest::headless {

// Loads the file named by the path word into the design (made on the
// process's feature registry), writes loading's remarks as "Note: " lines on
// `err`, brings the results up to date when the file's stored results were
// not taken, and notes where the results differ from those stored.
[[nodiscard]] model::LoadReport openDesign(model::Design& design, const std::string& path, std::ostream& err);
// Writes the design with its results cache and no thumbnail, under
// versionText() as the application; a failure leaves an existing file as it was.
void saveDesignFile(const model::Design& design, const std::string& path);

}  // namespace torv::kest::headless
