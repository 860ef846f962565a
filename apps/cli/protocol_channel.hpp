#pragma once

#include <istream>
#include <memory>
#include <ostream>

// The MCP server's own line to its client. Standard input and output are
// taken over: the server keeps private copies of both, input then reads
// /dev/null and output goes to standard error, so that the kernel's messages
// and a script's print(), input() or os.write(1, ...) never touch the
// protocol stream.
class ProtocolChannel {
 public:
  ProtocolChannel();
  ~ProtocolChannel();
  ProtocolChannel(const ProtocolChannel&) = delete;
  ProtocolChannel& operator=(const ProtocolChannel&) = delete;

  [[nodiscard]] std::istream& in() { return *in_; }
  [[nodiscard]] std::ostream& out() { return *out_; }

 private:
  struct Buffers;
  std::unique_ptr<Buffers> buffers_;
  std::unique_ptr<std::istream> in_;
  std::unique_ptr<std::ostream> out_;
};
