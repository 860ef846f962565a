/*
 * Keeps viewport settings in range and splits the files' status word. The locked bit goes to
 * locked, the locked and off bits are removed from what is stored, and statusFlags rebuilds the
 * word from the stored bits, locked and on. effectiveUcs picks the drawing's current UCS for the
 * active viewport while a drawing is being saved, else the viewport's own UCS, else World.
 */
#include <algorithm>

#include "torv/engine/drawing.hpp"
#include "torv/engine/native_file.hpp"
#include "torv/engine/viewport.hpp"

namespace torv::engine {
namespace {

// Bits of the files' viewport status word held outside the stored flags.
constexpr std::int32_t kViewportLockedBit = 0x4000;
// setStatusFlags drops this bit without changing on; only statusFlags reads on back into the word.
constexpr std::int32_t kViewportOffBit = 0x20000;

}  // namespace

// A zero or negative length becomes 50.
void ViewportEntity::setLensLength(double length) { lensLength = length > 0 ? length : 50.0; }

void ViewportEntity::setViewScale(double scale) { viewScale = std::clamp(scale, 1e-8, 1e8); }

void ViewportEntity::freezeLayer(const std::string& layer) {
  // Adds each layer at most once.
  if (std::find(frozenLayers.begin(), frozenLayers.end(), layer) == frozenLayers.end()) frozenLayers.push_back(layer);
}

void ViewportEntity::setStatusFlags(std::int32_t flags) {
  locked = (flags & kViewportLockedBit) != 0;
  storedStatusFlags = flags & ~(kViewportLockedBit | kViewportOffBit);
}

std::int32_t ViewportEntity::statusFlags() const noexcept {
  std::int32_t flags = storedStatusFlags;
  if (locked) flags |= kViewportLockedBit;
  if (!on) flags |= kViewportOffBit;
  return flags;
}

Ucs ViewportEntity::effectiveUcs() const {
  const Drawing* drawing = io::native::drawingBeingSaved();
  // Only while a drawing is being saved, and only for the viewport whose id matches the drawing's
  // nonzero active viewport id.
  if (drawing && drawing->activeViewportId != 0 && drawing->activeViewportId == id) return drawing->currentUcs();
  if (ucs) return *ucs;
  Ucs world;
  world.name = "World";
  return world;
}

}  // namespace torv::engine
