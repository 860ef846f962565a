#include "protocol_channel.hpp"

#include <ext/stdio_filebuf.h>

#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A copy of the descriptor that survives the original being pointed
// elsewhere; -1 when there is nothing to copy.
int keepCopy(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

}  // namespace

struct ProtocolChannel::Buffers {
  __gnu_cxx::stdio_filebuf<char> in;
  __gnu_cxx::stdio_filebuf<char> out;
};

ProtocolChannel::ProtocolChannel() {
  std::cout.flush();
  std::fflush(stdout);
  const int in = keepCopy(STDIN_FILENO);
  const int out = keepCopy(STDOUT_FILENO);
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing >= 0) {
    ::dup2(nothing, STDIN_FILENO);
    ::close(nothing);
  }
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  buffers_ = std::make_unique<Buffers>(Buffers{__gnu_cxx::stdio_filebuf<char>(in, std::ios::in),
                                               __gnu_cxx::stdio_filebuf<char>(out, std::ios::out)});
  in_ = std::make_unique<std::istream>(&buffers_->in);
  out_ = std::make_unique<std::ostream>(&buffers_->out);
}

ProtocolChannel::~ProtocolChannel() {
  out_->flush();
  // The buffers close the private copies.
  in_.reset();
  out_.reset();
  buffers_.reset();
}
