/*
 * Shared helpers for the interop tests: unwrapping results while recording failures, checking
 * refusals by code and message, a temporary folder that cleans itself up, and builders for cubes,
 * placed components and STEP models.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "torv/core/platform.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/step.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::interop::testing {

// Records a non-fatal test failure carrying the error's message, then reads the held value.
template <class T>
const T& ok(const core::Result<T>& r) {
  if (core::isError(r)) ADD_FAILURE() << "unexpected error: " << core::errorOf(r).message;
  return std::get<0>(r);
}

template <class T>
void expectRefusal(const core::Result<T>& r, int code, const std::string& message) {
  // ASSERT_TRUE returns from this function when the result is not an error, so the code and
  // message are compared only for an actual error.
  ASSERT_TRUE(core::isError(r)) << "expected: " << message;
  EXPECT_EQ(core::errorOf(r).code, code);
  EXPECT_EQ(core::errorOf(r).message, message);
}

// A fresh folder under the temp directory, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    // A random number in the name makes clashes between runs unlikely; create_directories throws
    // if it cannot make the folder.
    path_ = std::filesystem::temp_directory_path() / ("quorvane-interop-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // The error is collected rather than thrown, so a failed removal never throws from the
    // destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  // Copying is deleted so that only one object removes the folder.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string text(const std::filesystem::path& path) { return core::platform::pathText(path); }

// A cube of side `size` with its lowest corner at `corner`.
inline geom::Body cube(double size, math::Vector3 corner = {}) {
  geom::Frame frame;
  frame.origin = corner;
  return core::valueOf(geom::makeBox(frame, size, size, size));
}

inline double volumeOf(const geom::Body& body) { return ok(geom::massProperties(body)).volume; }

// Expects the occurrence to exist; the lookup is dereferenced without a check.
inline model::ComponentId componentOf(const model::Design& d, model::OccurrenceId o) {
  return d.findOccurrence(o)->component;
}

// A component named `name` with an occurrence in the root at `placement`.
inline model::ComponentId placedComponent(model::Design& d, const std::string& name,
                                          const math::Matrix4& placement = {}) {
  return componentOf(d, ok(d.addComponent(d.root, name, placement)));
}

// Builds a STEP instance from part and assembly indices, with a default-constructed placement
// unless one is given.
inline geom::step::Instance node(std::int32_t part, std::int32_t assembly, const math::Matrix4& placement = {}) {
  geom::step::Instance made;
  made.part = part;
  made.assembly = assembly;
  made.placement = placement;
  return made;
}

// Writes with default options and fails the test if writing fails.
inline void writeModel(const std::filesystem::path& file, const geom::step::Model& model) {
  ok(geom::step::write(file, model, {}));
}

}  // namespace torv::kest::interop::testing
