/*
 * Turns the command line into one call. The first word picks help, version or an entry of a fixed
 * command table. The remaining words are parsed once into Options, and the matching command runs
 * with the three streams bundled in a Streams. run wraps this: a Failure prints its own message,
 * any other standard exception prints a prefixed one, and both end in exit code 1.
 */
#include <array>
#include <exception>
#include <ostream>
#include <string_view>

#include "torv/features/work_geometry.hpp"
#include "torv/headless/design_commands.hpp"
#include "torv/headless/dispatch.hpp"
#include "torv/headless/drawing_command.hpp"
#include "torv/headless/exchange_commands.hpp"
#include "torv/headless/failure.hpp"
#include "torv/headless/file_commands.hpp"
#include "torv/headless/mcp_command.hpp"
#include "torv/headless/options.hpp"
#include "torv/headless/read_commands.hpp"
#include "torv/headless/report_commands.hpp"
#include "torv/headless/run_command.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::headless {
namespace {

// Holds references only, so passing a Streams by value to each command is cheap and every command
// writes to the caller's streams.
struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

struct Command {
  std::string_view word;
  // Captureless lambdas convert to this pointer, which lets the table be constexpr while adapting
  // each command's own parameter list.
  int (*run)(const Options&, Streams);
};

// Compared in this order, exactly and case-sensitively. The other commands
// of the help text join the table, in the help's order, as they are built.
constexpr std::array<Command, 18> kCommands{{
    {"info", [](const Options& o, Streams s) { return infoCommand(o, s.out, s.err); }},
    {"params", [](const Options& o, Streams s) { return paramsCommand(o, s.out, s.err); }},
    {"bom", [](const Options& o, Streams s) { return bomCommand(o, s.out, s.err); }},
    {"pack", [](const Options& o, Streams s) { return packCommand(o, s.out); }},
    {"drawing", [](const Options& o, Streams s) { return drawingCommand(o, s.out); }},
    {"features", [](const Options& o, Streams s) { return featuresCommand(o, s.out, s.err); }},
    {"massprops", [](const Options& o, Streams s) { return masspropsCommand(o, s.out, s.err); }},
    {"check", [](const Options& o, Streams s) { return checkCommand(o, s.out, s.err); }},
    {"set", [](const Options& o, Streams s) { return setCommand(o, s.out, s.err); }},
    {"run", [](const Options& o, Streams s) { return runCommand(o, s.out, s.err); }},
    {"export", [](const Options& o, Streams s) { return exportCommand(o, s.out, s.err); }},
    {"import", [](const Options& o, Streams s) { return importCommand(o, s.out, s.err); }},
    {"render", [](const Options& o, Streams s) { return renderCommand(o, s.out, s.err); }},
    {"sweep", [](const Options& o, Streams s) { return sweepCommand(o, s.out, s.err); }},
    {"lock", [](const Options& o, Streams s) { return lockCommand(o, s.out); }},
    {"versions", [](const Options& o, Streams s) { return versionsCommand(o, s.out); }},
    {"keep", [](const Options& o, Streams s) { return keepCommand(o, s.out); }},
    {"mcp", [](const Options& o, Streams s) { return mcpCommand(o, s.in, s.out); }},
}};

int dispatch(const std::vector<std::string>& args, Streams streams) {
  // Running again in one process adds nothing: every key is found.
  features::registerFeatures(model::featureRegistry());
  // No words at all prints help on out yet returns 1, unlike an explicit help, which returns 0.
  if (args.empty()) {
    streams.out << helpText();
    return 1;
  }
  const std::string& word = args.front();
  // Checked before options are parsed, so words after help or version are ignored, even ones
  // parseOptions would refuse.
  if (word == "help" || word == "--help" || word == "-h") {
    streams.out << helpText();
    return 0;
  }
  if (word == "version" || word == "--version") {
    streams.out << versionText() << "\n";
    return 0;
  }
  // Before the word is looked up, so a wrong option is reported first.
  const Options options = parseOptions(args, 1);
  // A linear scan where the first exact match wins. An unknown command word is refused only if its
  // options parsed without a Failure.
  for (const Command& command : kCommands)
    if (command.word == word) return command.run(options, streams);
  throw Failure("There is no command \"" + word + "\". Try: quorvane-cli help");
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    // The braces build a Streams from the three references.
    return dispatch(args, {in, out, err});
  } catch (const Failure& failure) {
    err << failure.what() << "\n";
  } catch (const std::exception& unexpected) {
    // Only types derived from std::exception are caught here; anything else leaves run.
    err << "quorvane-cli failed unexpectedly: " << unexpected.what() << "\n";
  }
  return 1;
}

}  // namespace torv::kest::headless
