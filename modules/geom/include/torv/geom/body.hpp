#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/matrix.hpp"

class TopoDS_Shape;

namespace torv::geom {

// The colour of one face or edge. `colorIndex` is a palette number (1 to 255
// for ACIS, DXF and DWG data; 0 when only a true colour is known); `rgb` is
// 0xRRGGBB.
struct SubshapeColor {
  std::uint32_t colorIndex = 0;
  std::optional<std::uint32_t> rgb;
  [[nodiscard]] bool operator==(const SubshapeColor&) const = default;
};

// No value: the face or edge has no colour of its own.
using SubshapeTag = std::optional<SubshapeColor>;

// An immutable body over one kernel shape, with a colour tag per face and per
// edge (entry p belongs to the sub-shape at position p) and the sorted
// positions of its no-merge edges. Copies share one Impl; every "change"
// returns a new Body. Default-constructed, it is the empty body.
class Body {
 public:
  struct Impl;
  enum class Kind : int { empty = 0, solid = 1, surface = 2, wire = 3, mixed = 4 };

  Body() = default;
  // A null shape gives the empty body.
  explicit Body(const TopoDS_Shape& shape);
  explicit Body(std::shared_ptr<const Impl> impl) noexcept : impl_(std::move(impl)) {}

  // The null shape and empty lists for the empty body.
  [[nodiscard]] const TopoDS_Shape& shape() const noexcept;
  [[nodiscard]] const std::vector<SubshapeTag>& faceTags() const noexcept;
  [[nodiscard]] const std::vector<SubshapeTag>& edgeTags() const noexcept;
  [[nodiscard]] const std::vector<std::int32_t>& markers() const noexcept;
  [[nodiscard]] const std::shared_ptr<const Impl>& impl() const noexcept { return impl_; }

  [[nodiscard]] int faceCount() const;
  [[nodiscard]] int edgeCount() const;
  [[nodiscard]] int vertexCount() const;
  [[nodiscard]] int solidCount() const;

  // True without a shape, or when the shape holds no vertex.
  [[nodiscard]] bool isEmpty() const;
  [[nodiscard]] Kind kind() const;
  // The kernel's checker with geometric checks; false when the kernel raises.
  [[nodiscard]] bool isValid() const;
  // At least one face, and every face on one plane (within 1e-9).
  [[nodiscard]] bool isPlanar() const;
  // The tight box without tolerance margins; empty when the body is.
  [[nodiscard]] math::Bounds3 bounds() const;

  // A list without any colour is stored empty; an unchanged list returns a
  // body sharing this Impl.
  [[nodiscard]] Body withFaceTags(std::vector<SubshapeTag> tags) const;
  [[nodiscard]] Body withEdgeTags(std::vector<SubshapeTag> tags) const;
  // Stored sorted ascending without duplicates.
  [[nodiscard]] Body withMarkers(std::vector<std::int32_t> markers) const;

  // Moves, rotates, mirrors or uniformly scales the body, keeping its lists.
  [[nodiscard]] core::Result<Body> transformed(const math::Matrix4& m) const;
  // The body itself when valid, else the kernel's repair of it, without tags.
  [[nodiscard]] core::Result<Body> healed() const;

 private:
  std::shared_ptr<const Impl> impl_;
};

}  // namespace torv::geom
