#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>

#include "display_threads.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/entity.hpp"
#include "torv/render/display_list.hpp"

namespace torv::render::test {

inline constexpr double pi = std::numbers::pi;

// Sets the hardware thread count the cache plans with, and goes back to the
// system's report at the end of the scope.
class ReportedThreads {
 public:
  explicit ReportedThreads(std::optional<unsigned> count) { setReportedHardwareThreads(count); }
  ~ReportedThreads() { setReportedHardwareThreads(std::nullopt); }
  ReportedThreads(const ReportedThreads&) = delete;
  ReportedThreads& operator=(const ReportedThreads&) = delete;
};

// Replaces how workers start, and puts the usual starter back at the end.
class ThreadStarterSwap {
 public:
  explicit ThreadStarterSwap(detail::ThreadStarter starter) : saved_(detail::displayListThreadStarter()) {
    detail::displayListThreadStarter() = std::move(starter);
  }
  ~ThreadStarterSwap() { detail::displayListThreadStarter() = std::move(saved_); }
  ThreadStarterSwap(const ThreadStarterSwap&) = delete;
  ThreadStarterSwap& operator=(const ThreadStarterSwap&) = delete;

 private:
  detail::ThreadStarter saved_;
};

// One entity's list built by a cache at this scale, with or without a drawing.
inline DisplayList listOf(engine::Entity& entity, double scale = 1.0, engine::Drawing* drawing = nullptr) {
  DisplayListCache cache;
  cache.drawing = drawing;
  cache.scale = scale;
  DisplayList list;
  cache.buildList(entity, list);
  return list;
}

inline std::size_t pointCount(const DisplayList& list) {
  std::size_t n = 0;
  for (const auto& p : list.polylines) n += p.size();
  return n;
}

inline ::testing::AssertionResult near(math::Vector2 a, math::Vector2 b, double tolerance) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

}  // namespace torv::render::test
