// Reading STEP and IGES files in a child process. The kernel's readers crash
// and recurse without end on damaged files in ways that no guard inside a
// process can catch, so the reader program reads the file and answers through
// a private, already unlinked temporary file; this side only ever loads that
// answer, as untrusted bytes.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "exchange_answer.hpp"
#include "exchange_read.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/geom/history.hpp"
#include "torv/geom/occt.hpp"

extern char** environ;

namespace torv::geom::step {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReaderName = "quorvane-exchange-reader";
// Names the reader program, before the places looked in otherwise: beside
// the running program, then where the build put it.
constexpr const char* kReaderVariable = "QUORVANE_EXCHANGE_READER";

// Limits of one reading. Large assemblies read and healed by the kernel stay
// well inside them; a runaway parse or healing ends here instead of filling
// the machine's memory or holding an import for hours.
constexpr std::uint64_t kAddressSpace = std::uint64_t(8) << 30;
constexpr std::uint64_t kCpuSeconds = 600;
// The CPU limit and room for a busy machine; also ends a child that waits.
constexpr auto kWallClock = std::chrono::seconds(900);
// The child holds its whole answer in memory beside the model, so no answer
// within its address space comes near this.
constexpr std::uint64_t kLargestAnswer = std::uint64_t(4) << 30;
// The child is polled from 1 ms, doubling to this, so that small files
// answer at once and the caller's cancel is asked often enough.
constexpr auto kLongestPause = std::chrono::milliseconds(20);

// The kernel's own settings (resource files, memory manager) and the library
// path it was found by; nothing else of this process's environment.
constexpr std::string_view kPassedVariables[] = {"LD_LIBRARY_PATH=", "CASROOT=", "CSF_", "MMGT_"};

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool isProgram(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<fs::path> readerProgram() {
  if (const char* named = std::getenv(kReaderVariable); named != nullptr && *named != '\0') return fs::path(named);
  std::error_code failed;
  const fs::path self = fs::read_symlink("/proc/self/exe", failed);
  if (!failed && isProgram(self.parent_path() / kReaderName)) return self.parent_path() / kReaderName;
#ifdef QUORVANE_EXCHANGE_READER_PATH
  if (isProgram(QUORVANE_EXCHANGE_READER_PATH)) return fs::path(QUORVANE_EXCHANGE_READER_PATH);
#endif
  return std::nullopt;
}

std::vector<std::string> childEnvironment() {
  std::vector<std::string> passed;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    for (std::string_view start : kPassedVariables) {
      if (text.starts_with(start)) passed.emplace_back(text);
    }
  }
  return passed;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A private file for the answer, unlinked at once: nothing is left behind
// whatever becomes of either process. Close-on-exec, so that children that
// other threads start meanwhile do not inherit it.
int answerFile() {
  std::string name = (fs::temp_directory_path() / "quorvane-read-XXXXXX").string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// The child's descriptors: its answer file, /dev/null for the standard
// streams, nothing else; every signal at its default and none blocked.
class SpawnSetup {
 public:
  explicit SpawnSetup(int answer) {
    posix_spawn_file_actions_init(&actions_);
    // First, in case the answer file took one of the standard descriptors' numbers.
    posix_spawn_file_actions_adddup2(&actions_, answer, kAnswerDescriptor);
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions_, kAnswerDescriptor + 1);
    posix_spawnattr_init(&attributes_);
    sigset_t signals;
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes_, &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes_, &signals);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// A started reader; one still running when this ends is killed and reaped.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (!reaped_) stop();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // True when it has ended by itself: `status` then holds how.
  bool ended(int& status) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0 || (done < 0 && errno == EINTR)) return false;
    // Reaped elsewhere (SIGCHLD ignored): its ending is unknown.
    if (done < 0) status = -1;
    reaped_ = true;
    return true;
  }
  void stop() {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
};

std::optional<Child> spawnReader(const fs::path& program, std::vector<std::string> arguments, int answer) {
  arguments.insert(arguments.begin(), kReaderName);
  std::vector<std::string> environment = childEnvironment();
  std::vector<char*> argv = pointersTo(arguments);
  std::vector<char*> envp = pointersTo(environment);
  const SpawnSetup setup(answer);
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), envp.data()) != 0) {
    return std::nullopt;
  }
  return std::optional<Child>(std::in_place, pid);
}

enum class Ending { answered, failed, cancelled };

bool cancelAsked(const Progress* progress) {
  return progress != nullptr && progress->cancel && progress->cancel();
}

Ending awaitReader(Child& child, const Progress* progress) {
  const auto deadline = std::chrono::steady_clock::now() + kWallClock;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    if (child.ended(status)) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ending::answered : Ending::failed;
    if (cancelAsked(progress)) {
      child.stop();
      return Ending::cancelled;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      child.stop();
      return Ending::failed;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestPause);
  }
}

std::optional<std::vector<std::uint8_t>> answerBytes(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size <= 0 || std::uint64_t(info.st_size) > kLargestAnswer) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += std::size_t(got);
  }
  return bytes;
}

core::Result<Model> readThroughChild(Exchange format, const fs::path& file, const ReadOptions& options) {
  const auto program = readerProgram();
  if (!program) return occt::kernelError(operationName(format), "the reader program was not found");
  Descriptor answer{answerFile()};
  if (answer.fd < 0) return cannotRead(format, file);
  const ReaderRequest request{format, options.lengthUnit, options.heal, kAddressSpace, kCpuSeconds, file};
  auto child = spawnReader(*program, requestArguments(request), answer.fd);
  if (!child) return occt::kernelError(operationName(format), "the reader program could not be started");
  const Ending ending = awaitReader(*child, options.progress);
  if (ending == Ending::cancelled) return core::Error(core::code::cancelled, operationName(format) + " cancelled");
  if (ending == Ending::failed) return cannotRead(format, file);
  const auto bytes = answerBytes(answer.fd);
  if (!bytes) return cannotRead(format, file);
  auto decoded = decodeAnswer(*bytes);
  if (!decoded) return cannotRead(format, file);
  return std::move(*decoded);
}

}  // namespace

core::Result<Model> readInChild(Exchange format, const fs::path& file, const ReadOptions& options) {
  try {
    // Nothing to start a child for.
    std::error_code ignored;
    if (!fs::is_regular_file(file, ignored)) return cannotRead(format, file);
    if (isJustWritten(format, file)) return readHere(format, file, options);
    return readThroughChild(format, file, options);
  } catch (const std::exception& failure) {
    // An answer too large to hold, or a temporary folder that cannot be named.
    return occt::kernelError(operationName(format), failure.what());
  }
}

}  // namespace torv::geom::step
