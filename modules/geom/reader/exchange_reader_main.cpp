// The STEP and IGES reader program: reads one file with the kernel in a
// process of its own and writes the model, or the read's error, to the answer
// descriptor. The geometry library starts it; see exchange_answer.hpp for
// its arguments and answer.

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "exchange_answer.hpp"
#include "exchange_read.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define QUORVANE_READER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_READER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

using torv::geom::step::ReaderRequest;

bool limit(int resource, std::uint64_t value) {
  const rlimit limits{rlim_t(value), rlim_t(value)};
  return ::setrlimit(resource, &limits) == 0;
}

// First thing, before the kernel sees the file. No core file: a crash on a
// damaged file is an answer, not a fault of this program.
bool setLimits(const ReaderRequest& request) {
  bool set = limit(RLIMIT_CORE, 0);
#ifndef QUORVANE_READER_ADDRESS_SANITIZER
  // The address sanitizer reserves terabytes of shadow memory up front.
  if (request.addressSpace != 0) set = set && limit(RLIMIT_AS, request.addressSpace);
#endif
  if (request.cpuSeconds != 0) set = set && limit(RLIMIT_CPU, request.cpuSeconds);
  return set;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(std::size_t(written));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace step = torv::geom::step;
  const auto request = step::parseRequest({argv + 1, std::size_t(argc > 0 ? argc - 1 : 0)});
  if (!request || !setLimits(*request)) return 2;
  step::ReadOptions options;
  options.lengthUnit = request->lengthUnit;
  options.heal = request->heal;
  const auto answer = step::encodeAnswer(step::readHere(request->format, request->file, options));
  // Without the kernel's exit-time clean-up, which a damaged file's leftovers
  // could still trip over, and without leak reports under a sanitizer.
  ::_exit(writeAll(step::kAnswerDescriptor, answer) ? 0 : 3);
}
