#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <random>
#include <string>

#include "torv/core/result.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::params::testing {

inline DesignUnits millimetreDesign() { return DesignUnits{millimetre(), degree(), kilogram(), second(), 3}; }

inline DesignUnits inchDesign() { return DesignUnits{inch(), degree(), kilogram(), second(), 3}; }

// Checks that `r` is an error with this code and exact message.
template <class T>
void expectError(const core::Result<T>& r, int code, const std::string& message) {
  ASSERT_TRUE(core::isError(r)) << "expected: " << message;
  EXPECT_EQ(core::errorOf(r).code, code);
  EXPECT_EQ(core::errorOf(r).message, message);
}

// Seeded dice for random sweeps. Plain modulo of the raw engine output, so
// the sequence is the same with every standard library.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  std::size_t below(std::size_t n) { return n == 0 ? 0 : engine_() % n; }
  bool chance(std::size_t inN) { return below(inN) == 0; }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) { return items[below(N)]; }
  std::uint64_t bits() { return (std::uint64_t{engine_()} << 32) | engine_(); }

 private:
  std::mt19937 engine_;
};

// Switches the process to a comma-decimal locale for one scope, then back.
class CommaLocale {
 public:
  CommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
      if (std::setlocale(LC_ALL, name)) {
        active_ = true;
        break;
      }
    }
  }
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

}  // namespace torv::kest::params::testing
