/*
 * Describes, writes the text for, and reads the lock file that marks a design as open:
 * "~$<name>.lock" beside it, a JSON object of user, machine, process and since. currentLockInfo
 * fills these from the environment, the host name, the process id and the present UTC time.
 * readLockInfo reads them back and tolerates members that are missing or of the wrong kind.
 * isStale decides whether a found lock can be ignored. The time text helpers and
 * readJsonObjectFile are also used for the kept-versions notes.
 */
#include "torv/model/lock_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include "torv/core/platform.hpp"

namespace torv::kest::model {
namespace {

// A Timestamp count divided by this gives seconds, so one tick is 100 nanoseconds.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerHour = 3600 * kTicksPerSecond;

// printf's "%0*d": the sign counts in the width.
std::string zeroPadded(long long value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  const int sign = value < 0 ? 1 : 0;
  if (static_cast<int>(digits.size()) + sign < width) digits.insert(0, width - sign - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

// The blanks C's isspace accepts in the "C" locale.
bool isScanBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One "%<width>d" of scanf: leading blanks skipped, then at most `width`
// characters of an optional sign and at least one digit.
bool scanField(const std::string& text, std::size_t& at, int width, int& value) {
  while (at < text.size() && isScanBlank(text[at])) ++at;
  std::size_t end = at;
  const std::size_t limit = at + width;
  bool negative = false;
  if (end < text.size() && end < limit && (text[end] == '+' || text[end] == '-')) negative = text[end++] == '-';
  const std::size_t firstDigit = end;
  long long number = 0;  // at most four digits: cannot overflow
  while (end < text.size() && end < limit && text[end] >= '0' && text[end] <= '9') number = number * 10 + (text[end++] - '0');
  // A sign with no digit after it fails the field.
  if (end == firstDigit) return false;
  value = static_cast<int>(negative ? -number : number);
  at = end;
  return true;
}

bool scanLiteral(const std::string& text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// A variable set to empty text counts as unset.
std::string firstSetVariable(const char* first, const char* second) {
  std::string value = environmentValue(first);
  return value.empty() ? environmentValue(second) : value;
}

std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // One byte is held back so the name stays terminated even if gethostname truncates it.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Alive also when the process exists but belongs to another user.
bool processAlive(std::int64_t process) {
  // Zero, negative and out-of-range values are refused before kill(), where zero and negative ids
  // would address process groups.
  if (process <= 0 || process > std::numeric_limits<pid_t>::max()) return false;
  // Signal 0 sends nothing and only tests whether the process can be addressed.
  if (::kill(static_cast<pid_t>(process), 0) == 0) return true;
  return errno == EPERM;
}

std::string lockStringMember(const nlohmann::ordered_json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Any JSON integer that fits; a float, or a count beyond the signed range, is unknown.
std::int64_t processMember(const nlohmann::ordered_json& object) {
  const auto it = object.find("process");
  if (it == object.end() || !it->is_number_integer()) return 0;
  // An unsigned value above the signed maximum cannot be read as int64, so it becomes 0, the
  // unknown process.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return 0;
  return it->get<std::int64_t>();
}

}  // namespace

Timestamp presentTime() { return std::chrono::duration_cast<Timestamp>(std::chrono::system_clock::now().time_since_epoch()); }

std::string isoTime(Timestamp time) {
  // Sub-second ticks are dropped: zero ticks give "1970-01-01T00:00:00Z".
  const std::time_t seconds = static_cast<std::time_t>(time.count() / kTicksPerSecond);
  std::tm t{};
  if (!::gmtime_r(&seconds, &t)) return {};
  return zeroPadded(t.tm_year + 1900LL, 4) + "-" + zeroPadded(t.tm_mon + 1, 2) + "-" + zeroPadded(t.tm_mday, 2) + "T" +
         zeroPadded(t.tm_hour, 2) + ":" + zeroPadded(t.tm_min, 2) + ":" + zeroPadded(t.tm_sec, 2) + "Z";
}

std::optional<Timestamp> parseIsoTime(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::size_t at = 0;
  const bool scanned = scanField(text, at, 4, year) && scanLiteral(text, at, '-') && scanField(text, at, 2, month) &&
                       scanLiteral(text, at, '-') && scanField(text, at, 2, day) && scanLiteral(text, at, 'T') &&
                       scanField(text, at, 2, hour) && scanLiteral(text, at, ':') && scanField(text, at, 2, minute) &&
                       scanLiteral(text, at, ':') && scanField(text, at, 2, second) && scanLiteral(text, at, 'Z');
  if (!scanned) return std::nullopt;
  // A second of 60 allows a leap second. timegm normalises out-of-range dates, so "2023-04-31"
  // becomes May 1.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // timegm reads the fields as UTC, so no daylight time applies.
  t.tm_isdst = 0;
  const std::time_t seconds = ::timegm(&t);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  // Four-digit years keep seconds below 2^38, far inside the tick range.
  return Timestamp(static_cast<std::int64_t>(seconds) * kTicksPerSecond);
}

// The checks run in order: a lock from this machine whose process is gone is stale; then a lock
// whose time cannot be read is stale; otherwise it is stale once older than maxHours. For example,
// with 24 hours a lock taken 25 hours ago is stale. A lock from another machine is judged by its
// age alone.
bool LockInfo::isStale(const LockInfo& judge, int maxHours, Timestamp now) const {
  // Only a process of the judge's own machine can be asked about.
  if (machine == judge.machine && !processAlive(process)) return true;
  const std::optional<Timestamp> taken = parseIsoTime(since);
  if (!taken) return true;
  // 128 bits: neither the difference nor the limit can overflow.
  const __int128 age = static_cast<__int128>(now.count()) - taken->count();
  return age > static_cast<__int128>(maxHours) * kTicksPerHour;
}

LockInfo currentLockInfo() {
  LockInfo info;
  // Windows-style names are tried first, then the POSIX ones, and "unknown" is used when nothing
  // is found.
  info.user = firstSetVariable("USERNAME", "USER");
  if (info.user.empty()) info.user = "unknown";
  info.machine = firstSetVariable("COMPUTERNAME", "HOSTNAME");
  if (info.machine.empty()) info.machine = hostName();
  if (info.machine.empty()) info.machine = "unknown";
  info.process = ::getpid();
  info.since = isoTime(presentTime());
  return info;
}

std::filesystem::path lockFilePath(const std::filesystem::path& design) {
  // "/a/part.kxdesign" is locked by "/a/~$part.kxdesign.lock".
  return design.parent_path() / ("~$" + design.filename().string() + ".lock");
}

std::optional<nlohmann::ordered_json> readJsonObjectFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  // Parsed without exceptions and without comments; bad JSON is marked discarded.
  nlohmann::ordered_json value = nlohmann::ordered_json::parse(text, nullptr, false, false);
  // Valid JSON that is not an object, such as an array, is treated like no file.
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

std::optional<LockInfo> readLockInfo(const std::filesystem::path& design) {
  const std::optional<nlohmann::ordered_json> object = readJsonObjectFile(lockFilePath(design));
  if (!object) return std::nullopt;
  LockInfo info;
  info.user = lockStringMember(*object, "user");
  info.machine = lockStringMember(*object, "machine");
  info.process = processMember(*object);
  info.since = lockStringMember(*object, "since");
  // A lock with neither a user nor a machine is treated as no lock at all.
  if (info.user.empty() && info.machine.empty()) return std::nullopt;
  return info;
}

}  // namespace torv::kest::model
