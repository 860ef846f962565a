#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/engine/ucs.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A window on a paper-space sheet that shows model space. The window is an
// axis-aligned rectangle on the sheet; the view fields say what it shows.
class ViewportEntity : public Entity {
 public:
  math::Vector2 center;  // of the window on the sheet
  double width = 100;
  double height = 75;
  math::Vector2 viewTarget;  // the view's point shown at the window's centre
  double viewScale = 1;
  double viewTwist = 0;
  bool on = true;
  bool locked = false;  // against zooming
  std::vector<std::string> frozenLayers;  // frozen in this window only
  std::int32_t vpId = 0;  // viewport number
  math::Vector2 snapBase;
  math::Vector2 snapSpacing{10, 10};
  math::Vector2 gridSpacing{10, 10};
  double snapAngle = 0;
  // The other status bits of the files' viewport status word; the zoom lock
  // and the off bit are held by `locked` and `on`.
  std::int32_t storedStatusFlags = 0xC8260;
  std::string visualStyle;
  math::Vector3 viewDirection{0, 0, 1};
  math::Vector3 viewTargetPoint;
  double lensLength = 50;
  double frontClip = 0;
  double backClip = 0;
  std::int32_t shadePlot = 0;
  std::optional<Ucs> ucs;  // the window's own coordinate system
  std::int32_t renderMode = 0;

  ViewportEntity() = default;

  // The window's sides: left, right, bottom, top.
  [[nodiscard]] std::array<double, 4> sides() const noexcept;

  [[nodiscard]] EntityType type() const override { return EntityType::Viewport; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  // Moves the centre and scales the sides by the images of the axes; the
  // window stays axis-aligned and the view does not change.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // Outside: to the rectangle; inside: to the nearest side of the frame.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  // On the frame: a point inside goes to its nearest side.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The corners and side middles clockwise from the top-left corner.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // Moves the sides a grip stands on; no side comes nearer than 1 to the
  // opposite one.
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // A value not above 0 becomes 50.
  void setLensLength(double length);
  // Clamped to 1e-8 .. 1e8.
  void setViewScale(double scale);
  void setVisualStyle(std::string name) { visualStyle = std::move(name); }
  // An empty source clears the window's own UCS.
  void setUcs(const std::optional<Ucs>& source) { ucs = source; }
  // Adds the name unless the list holds it already (exact comparison).
  void freezeLayer(const std::string& layer);
  // The files' status word: the display lock from 0x4000; the stored flags
  // keep neither 0x4000 nor 0x20000, and 0x20000 leaves `on` alone.
  void setStatusFlags(std::int32_t flags);
  // The stored flags with 0x4000 when locked and 0x20000 when switched off.
  [[nodiscard]] std::int32_t statusFlags() const noexcept;
  // The drawing's current UCS while this is the active viewport of the
  // drawing being saved on this thread; else the window's own UCS; else
  // "World".
  [[nodiscard]] Ucs effectiveUcs() const;
};

}  // namespace torv::engine
