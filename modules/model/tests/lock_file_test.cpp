/*
 * Tests for the lock-file helpers: where a design's lock file sits, how lock times are written and
 * read back as whole UTC seconds, which JSON texts count as a lock, how the current process
 * describes itself, and when a lock counts as stale. Tests that read a lock write it into a
 * ScratchFolder through writeLockText. EnvironmentGuard swaps environment variables for one block
 * and puts them back when the block ends. endedProcess supplies a process id that is known to have
 * finished.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "design_file_fixtures.hpp"
#include "torv/model/lock_file.hpp"

namespace torv::kest::model {
namespace {

using testing::ScratchFolder;

// One second in Timestamp counts: the isoTime tests show that any count short of this still prints
// as second zero.
constexpr std::int64_t kSecond = 10'000'000;
constexpr std::int64_t kHour = 3600 * kSecond;

// Sets (or, with nullopt, unsets) an environment variable for one test.
class EnvironmentGuard {
 public:
  // The old value is captured before the new one is applied, so the destructor restores exactly
  // what was there; a variable that was unset leaves old_ empty and is unset again, while a
  // variable set to "" is restored as "".
  EnvironmentGuard(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    apply(value);
  }
  ~EnvironmentGuard() { apply(old_); }
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

 private:
  // setenv is called with overwrite set, so an existing value is replaced. An empty string is set
  // as empty rather than removed, which lets the tests check that currentLockInfo treats empty
  // like missing.
  void apply(const std::optional<std::string>& value) {
    if (value)
      ::setenv(name_, value->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // Only the pointer is kept, so the name passed in must outlive the guard; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Opens in binary and truncates, so each case in a loop fully replaces the previous lock text,
// byte for byte.
void writeLockText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A process id that belonged to a child that has ended and been reaped.
std::int64_t endedProcess() {
  // The child leaves through _exit at once, so it runs none of the test framework's exit handling.
  // The parent waits for it, so the returned id belongs to a reaped process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// The lock keeps the design's whole file name, extension included, between the "~$" prefix and the
// ".lock" suffix. It stays in the same folder, and a relative design path gives a relative lock
// path.
TEST(LockFile, SitsBesideTheDesignWithTheWholeNameKept) {
  EXPECT_EQ(lockFilePath("/work/bracket.kxdesign"), std::filesystem::path("/work/~$bracket.kxdesign.lock"));
  EXPECT_EQ(lockFilePath("/work/Flansch \xC3\xA4.kxdesign"),
            std::filesystem::path("/work/~$Flansch \xC3\xA4.kxdesign.lock"));
  EXPECT_EQ(lockFilePath("plate.kxdesign"), std::filesystem::path("~$plate.kxdesign.lock"));
}

// Truncation is toward zero, not downward: -kSecond + 1 is just under one second before zero and
// still prints second zero, and only -kSecond exactly reaches the previous second. The extra 5
// counts in the last case are dropped.
TEST(IsoTime, WritesWholeUtcSecondsTruncatedTowardZero) {
  EXPECT_EQ(isoTime(Timestamp(0)), "1970-01-01T00:00:00Z");
  EXPECT_EQ(isoTime(Timestamp(kSecond - 1)), "1970-01-01T00:00:00Z");
  EXPECT_EQ(isoTime(Timestamp(-kSecond + 1)), "1970-01-01T00:00:00Z");
  EXPECT_EQ(isoTime(Timestamp(-kSecond)), "1969-12-31T23:59:59Z");
  EXPECT_EQ(isoTime(Timestamp(1709647629 * kSecond + 5)), "2024-03-05T14:07:09Z");
}

TEST(IsoTime, ParsingGivesBackTheTimeWritten) {
  // Only whole seconds are used, so each round trip must give back the exact count, including for
  // a value far past the present.
  for (std::int64_t seconds : {std::int64_t{0}, std::int64_t{1709647629}, std::int64_t{32503680000}}) {
    const std::optional<Timestamp> back = parseIsoTime(isoTime(Timestamp(seconds * kSecond)));
    ASSERT_TRUE(back) << seconds;
    EXPECT_EQ(back->count(), seconds * kSecond);
  }
}

// A seconds field of 60 is accepted and rolls into the next minute, while 61 is refused in the
// malformed cases. Parsing stops at the Z and does not look at what follows it.
TEST(IsoTime, ParsingAcceptsALeapSecondAndIgnoresTextAfterTheZ) {
  const std::optional<Timestamp> leap = parseIsoTime("2016-12-31T23:59:60Z");
  ASSERT_TRUE(leap);
  EXPECT_EQ(leap->count(), 1483228800 * kSecond);  // the next day's first second
  const std::optional<Timestamp> trailing = parseIsoTime("2024-03-05T14:07:09Zand more");
  ASSERT_TRUE(trailing);
  EXPECT_EQ(trailing->count(), 1709647629 * kSecond);
}

TEST(IsoTime, MalformedTextGivesNothing) {
  // Each case breaks one rule: month 0 or 13, day 0 or 32, hour 24, minute 60, second 61, a space
  // for the T, a missing or lowercase Z, slashes in the date, or a leading character.
  for (const char* text : {"", "2024-13-01T00:00:00Z", "2024-00-01T00:00:00Z", "2024-01-32T00:00:00Z",
                           "2024-01-00T00:00:00Z", "2024-01-01T24:00:00Z", "2024-01-01T00:60:00Z",
                           "2024-01-01T00:00:61Z", "2024-01-01 00:00:00Z", "2024-01-01T00:00:00",
                           "2024-01-01T00:00:00z", "2024/01/01T00:00:00Z", "x2024-01-01T00:00:00Z"}) {
    EXPECT_FALSE(parseIsoTime(text)) << text;
  }
}

// A lock is read only when the file parses as one JSON object naming a user or machine as text.
// The cases cover a missing file, empty text, an array, null, an empty object, an object with only
// time and process, cut-off JSON, members of the wrong type, and a trailing comment.
TEST(ReadLockInfo, FilesThatNameNoHolderMeanNotLocked) {
  ScratchFolder folder("lock-none");
  const std::filesystem::path design = folder.path() / "d.kxdesign";
  EXPECT_FALSE(readLockInfo(design)) << "no lock file";
  for (const char* text : {"", "[1, 2]", "null", "{}", R"({"since": "2024-01-01T00:00:00Z", "process": 5})",
                           "{\"user\": \"ann\"", R"({"user": 7, "machine": ["far"]})", "{} // note"}) {
    writeLockText(lockFilePath(design), text);
    EXPECT_FALSE(readLockInfo(design)) << text;
  }
}

TEST(ReadLockInfo, TakesEachMemberOnlyOfItsOwnKind) {
  ScratchFolder folder("lock-members");
  const std::filesystem::path design = folder.path() / "d.kxdesign";
  // Fields are user, machine, process, since. A member of the wrong kind is read as its empty
  // value: process 1234.0, "12" and a value too large for int64 all give 0, while -3 is an integer
  // and is kept. Unknown members and member order do not matter.
  const struct {
    const char* text;
    LockInfo want;
  } cases[] = {
      {R"({"user": "ann"})", {"ann", "", 0, ""}},
      {R"({"since": "2000-01-01T00:00:00Z", "process": 12, "machine": "far", "user": "ann", "extra": 1})",
       {"ann", "far", 12, "2000-01-01T00:00:00Z"}},
      {R"({"user": "ann", "process": 1234.0})", {"ann", "", 0, ""}},
      {R"({"machine": "far", "process": "12"})", {"", "far", 0, ""}},
      {R"({"machine": "far", "process": 18446744073709551615})", {"", "far", 0, ""}},
      {R"({"machine": "far", "process": -3})", {"", "far", -3, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeLockText(lockFilePath(design), c.text);
    const std::optional<LockInfo> read = readLockInfo(design);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->user, c.want.user);
    EXPECT_EQ(read->machine, c.want.machine);
    EXPECT_EQ(read->process, c.want.process);
    EXPECT_EQ(read->since, c.want.since);
  }
}

// The user comes from USERNAME, then USER, then "unknown"; the machine comes from COMPUTERNAME,
// then HOSTNAME, then the host name, then "unknown". An empty variable is skipped just like an
// unset one.
TEST(CurrentLockInfo, NamesFallBackInTurnToUnknown) {
  {
    // Each block holds its own guards, so the variables are restored before the next block sets
    // them differently.
    EnvironmentGuard a("USERNAME", ""), b("USER", "ann"), c("COMPUTERNAME", std::nullopt), d("HOSTNAME", "far");
    const LockInfo me = currentLockInfo();
    EXPECT_EQ(me.user, "ann");
    EXPECT_EQ(me.machine, "far");
    EXPECT_EQ(me.process, ::getpid());
    EXPECT_TRUE(parseIsoTime(me.since));
  }
  {
    EnvironmentGuard a("USERNAME", std::nullopt), b("USER", std::nullopt), c("COMPUTERNAME", "near"),
        d("HOSTNAME", "far");
    const LockInfo me = currentLockInfo();
    EXPECT_EQ(me.user, "unknown");
    EXPECT_EQ(me.machine, "near");
  }
  {
    // Only the machine is checked here. The buffer is zeroed and gethostname gets one byte less
    // than its size, so the name is always terminated.
    EnvironmentGuard a("COMPUTERNAME", std::nullopt), b("HOSTNAME", "");
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(currentLockInfo().machine, name[0] ? std::string(name) : std::string("unknown"));
  }
}

// When the machine matches the judge's, the recorded process is checked. An ended process, 0 and a
// negative id are all stale even with a fresh time, and this process itself is not.
TEST(LockStaleness, OnTheSameMachineAnEndedProcessIsStaleAtAnyAge) {
  const Timestamp now(1709647629 * kSecond);
  const LockInfo judge{"me", "here", ::getpid(), isoTime(now)};
  const std::string fresh = isoTime(now);
  EXPECT_TRUE((LockInfo{"ann", "here", endedProcess(), fresh}.isStale(judge, 24, now)));
  EXPECT_TRUE((LockInfo{"ann", "here", 0, fresh}.isStale(judge, 24, now)));
  EXPECT_TRUE((LockInfo{"ann", "here", -4, fresh}.isStale(judge, 24, now)));
  EXPECT_FALSE((LockInfo{"ann", "here", ::getpid(), fresh}.isStale(judge, 24, now)));
  // Process 1 always runs and, for most users, belongs to someone else.
  EXPECT_FALSE((LockInfo{"ann", "here", 1, fresh}.isStale(judge, 24, now)));
}

// Age limit 24 hours: a live local lock is stale at 25 hours but not at 23. A foreign one is not
// stale at exactly 24 hours but is one second later, so the limit must be exceeded. A time 5 hours
// ahead is not stale.
TEST(LockStaleness, ALiveOrForeignLockIsStaleOnlyPastTheAgeLimit) {
  const Timestamp now(1709647629 * kSecond);
  const LockInfo judge{"me", "here", ::getpid(), isoTime(now)};
  const struct {
    const char* machine;
    std::int64_t ago;
    bool stale;
  } cases[] = {
      {"here", 25 * kHour, true}, {"here", 23 * kHour, false}, {"far", 24 * kHour, false},
      {"far", 24 * kHour + kSecond, true}, {"far", -5 * kHour, false},
      // Letter case makes another machine, whose process is never asked about.
      {"HERE", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " " + std::to_string(c.ago / kSecond) + " s ago");
    // Process 0 would make a same-machine lock stale, so "HERE" judged fresh shows that machine
    // names are compared with case.
    const LockInfo lock{"ann", c.machine, c.machine == std::string("HERE") ? 0 : ::getpid(),
                        isoTime(Timestamp(now.count() - c.ago))};
    EXPECT_EQ(lock.isStale(judge, 24, now), c.stale);
  }
}

// An unreadable time makes a lock stale whatever its machine or process. So does a lock that names
// only its user, because its time is empty.
TEST(LockStaleness, ATimeThatCannotBeReadIsStale) {
  const Timestamp now(1709647629 * kSecond);
  const LockInfo judge{"me", "here", ::getpid(), isoTime(now)};
  for (const char* since : {"", "2024-13-01T00:00:00Z", "2024-01-01 00:00:00Z", "2024-01-01T00:00:00"}) {
    EXPECT_TRUE((LockInfo{"ann", "far", 0, since}.isStale(judge, 24, now))) << since;
  }
  EXPECT_TRUE((LockInfo{"ann", "", 0, ""}.isStale(judge, 24, now))) << "a lock naming only its user";
}

}  // namespace
}  // namespace torv::kest::model
