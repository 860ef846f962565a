#include <QCoreApplication>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "torv/geom/occt.hpp"
#include "protocol_channel.hpp"
#include "torv/headless/dispatch.hpp"

// Standard input and output need no switch to binary mode here: a "\n"
// written is one byte already.
int main(int argc, char** argv) {
  torv::geom::occt::catchKernelSignals();
  torv::geom::occt::quietKernelMessages();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  QCoreApplication application(argc, argv);
  // The application object adopts the environment's locale; numbers are
  // read and written the C way whatever it is.
  std::setlocale(LC_NUMERIC, "C");
  if (!args.empty() && args.front() == "mcp") {
    ProtocolChannel channel;
    return torv::kest::headless::run(args, channel.in(), channel.out(), std::cerr);
  }
  return torv::kest::headless::run(args, std::cin, std::cout, std::cerr);
}
