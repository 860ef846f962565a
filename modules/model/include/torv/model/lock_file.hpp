#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ratio>
#include <string>

#include <nlohmann/json_fwd.hpp>

// Who holds a design open for editing, told by a lock file beside it, and the
// UTC time stamps that lock files and kept versions share. The desktop takes
// a lock by writing the file; everything here only reads and judges.
namespace torv::kest::model {

// 100-nanosecond ticks since 1970-01-01T00:00:00 UTC. The tick is spelled
// out rather than taken from the system clock, whose own tick differs
// between platforms and standard libraries.
using Timestamp = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// The system clock now, as a Timestamp.
[[nodiscard]] Timestamp presentTime();
// "2024-03-05T14:07:09Z": whole seconds (truncated toward zero), UTC.
[[nodiscard]] std::string isoTime(Timestamp time);
// The reverse of isoTime; empty when the text is malformed. Text after the
// final "Z" is ignored.
[[nodiscard]] std::optional<Timestamp> parseIsoTime(const std::string& text);

struct LockInfo {
  std::string user;
  std::string machine;
  std::int64_t process = 0;  // 0: unknown
  std::string since;         // time text, kept as written

  // True when the lock may be taken as abandoned: its process on the judge's
  // machine has ended, or it is older than `maxHours`, or its time cannot
  // be read.
  [[nodiscard]] bool isStale(const LockInfo& judge, int maxHours, Timestamp now) const;
};

// This process as a lock holder; "unknown" names where the environment and
// the system tell none.
[[nodiscard]] LockInfo currentLockInfo();
// "~$" + the design file's name + ".lock", beside the design.
[[nodiscard]] std::filesystem::path lockFilePath(const std::filesystem::path& design);
// The file's content when it is a JSON object; empty when it cannot be read
// or holds anything else.
[[nodiscard]] std::optional<nlohmann::ordered_json> readJsonObjectFile(const std::filesystem::path& file);
// The lock on the design; empty when it is not locked (no lock file, or one
// that names neither a user nor a machine).
[[nodiscard]] std::optional<LockInfo> readLockInfo(const std::filesystem::path& design);

}  // namespace torv::kest::model
