#pragma once

#include <stdexcept>

namespace torv::kest::headless {

// A refusal of a command-line command: its message is complete text, ready
// to print, without a final line break. The dispatcher prints it on the
// error stream and ends the run with exit code 1.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace torv::kest::headless
