#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/model/lock_file.hpp"

// Numbered copies of a saved design, each with a JSON note, kept in
// ".history/<design file name>/" beside the design. Versions are only ever
// added here: none is changed or removed.
namespace torv::kest::model {

struct KeptVersion {
  int number = 0;
  std::string comment;
  bool automatic = false;  // kept by the program, not on request
  Timestamp time{};        // from the note, else the file's modification time, else 0
  std::filesystem::path file;
  std::uint64_t size = ~std::uint64_t{0};  // all bits set: unknown
};

// Not created here.
[[nodiscard]] std::filesystem::path versionsFolder(const std::filesystem::path& design);
// "v0042.kxdesign" and "v0042.json" in the versions folder.
[[nodiscard]] std::filesystem::path versionFilePath(const std::filesystem::path& design, int number);
[[nodiscard]] std::filesystem::path versionNotePath(const std::filesystem::path& design, int number);
// The number in a name "v" + 1 to 9 digits + ".kxdesign"; 0 for any other name.
[[nodiscard]] int versionNumberOf(const std::filesystem::path& file);

// By number ascending; never fails (what cannot be read takes its default).
[[nodiscard]] std::vector<KeptVersion> listVersions(const std::filesystem::path& design);
// Copies the design file as it is on disk now into the next number. A
// refusal (code 1) leaves no new version behind, and an existing version is
// never overwritten, even by a keep from another process at the same time.
[[nodiscard]] core::Result<KeptVersion> keepVersion(const std::filesystem::path& design, const std::string& comment,
                                                    bool automatic, Timestamp time);

// The writing steps of keepVersion; true on success. The copy goes through
// the target + ".tmp" and never replaces an existing target.
[[nodiscard]] bool copyThroughTemporary(const std::filesystem::path& source, const std::filesystem::path& target);
[[nodiscard]] bool writeVersionNote(const std::filesystem::path& design, const KeptVersion& version);
// Code 1 with the message.
[[nodiscard]] core::Error versionsRefused(std::string message);

}  // namespace torv::kest::model
