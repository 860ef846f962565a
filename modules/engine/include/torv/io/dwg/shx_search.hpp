#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where SHX font files are looked for when a drawing names them without a
// folder.
namespace torv::io::dwg {

// The value of an environment variable (possibly empty); none when unset.
[[nodiscard]] std::optional<std::string> environmentValue(const std::string& name);

// Existing folders in search order: the user font folder (the user's data
// folder, or the temporary folder without one, / "Ardentix/Skelmar/Fonts"),
// the folders of TORV_SHX_PATH (";"-separated), then the Fonts folders of
// installed Dravix releases under the data folders' "Velmora" folders.
[[nodiscard]] std::vector<std::filesystem::path> shxSearchFolders();

// The first regular file (links followed) of the folder whose name,
// lower-cased, is `lowerName`; empty when none or unlistable.
[[nodiscard]] std::filesystem::path findFileInFolder(std::string_view lowerName, const std::filesystem::path& folder);

// A name with a folder part naming a regular file is taken as it is;
// otherwise its file name, lower-cased and given ".shx" when it has no
// extension, is looked for in `folders`, then in shxSearchFolders().
// Empty when not found.
[[nodiscard]] std::filesystem::path findShxFile(std::string_view name,
                                                const std::vector<std::filesystem::path>& folders);

}  // namespace torv::io::dwg
