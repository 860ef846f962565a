#pragma once

#include <cstdint>

namespace torv::engine {

class Entity;

// Told of a drawing's changes by whatever mirrors it, such as a display-list
// cache. Nothing registers one with a drawing yet: the cache is used directly.
class IDocumentReactor {
 public:
  virtual ~IDocumentReactor() = default;
  virtual void entityAdded(Entity& entity) = 0;
  virtual void entityErased(std::uint64_t id) = 0;
  virtual void entityModified(Entity& entity) = 0;
  // The whole drawing was replaced; everything derived from it is stale.
  virtual void documentReloaded() = 0;
  // A yes/no question the drawing may ask; the display-list cache answers false.
  [[nodiscard]] virtual bool query() = 0;
};

}  // namespace torv::engine
