#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/engine/named_table.hpp"
#include "torv/engine/page_setup.hpp"

namespace torv::engine {

// A paper layout with its own entities in draw order. It gives no handles:
// entities take theirs from the drawing before they are added.
class Layout {
 public:
  std::string name;
  std::int32_t tabOrder = 0;
  double paperWidth = 297;  // in the layout's paper units
  double paperHeight = 210;
  bool landscape = true;
  double marginLeft = 7.5;
  double marginRight = 7.5;
  double marginTop = 20;
  double marginBottom = 7.5;
  std::string plotDevice;  // copies of the page setup's
  std::string plotStyleTable;
  bool plotWithLineweights = true;
  PageSetup pageSetup;

  Layout();
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  ~Layout();

  // Back at the place it was removed from, when it was; else at the end.
  Entity* add(std::unique_ptr<Entity> entity);
  // Adds each entity in turn as `add` does, growing the draw order and the
  // id index once for all of them.
  void addEntities(std::vector<std::unique_ptr<Entity>> entities);
  // Room for that many more entities in the draw order and the id index.
  void reserve(std::size_t more);
  // Null for an id the layout does not hold.
  std::unique_ptr<Entity> remove(std::uint64_t id);
  // Removes every listed entity in one pass, each as `remove` does; the
  // removed ones in draw order.
  std::vector<std::unique_ptr<Entity>> removeEntities(const std::set<std::uint64_t>& ids);
  // The replacement takes the entity's handle and place; the entity is
  // destroyed. Null, destroying the replacement, for an id it does not hold.
  Entity* replace(std::uint64_t id, std::unique_ptr<Entity> replacement);
  // Destroys the entities of those ids in one pass over the draw order and
  // keeps no place for them: they are gone for good, not put aside. Ids the
  // layout does not hold are passed over; returns how many went.
  std::size_t destroy(const std::unordered_set<std::uint64_t>& ids);
  void setPageSetup(const PageSetup& setup);
  // The embedded page setup made to agree with the sheet members, in its
  // own units; a paper that only turned keeps its width and height.
  void syncPageSetup();

  [[nodiscard]] const std::vector<std::unique_ptr<Entity>>& entities() const noexcept { return entities_; }
  [[nodiscard]] Entity* entityById(std::uint64_t id) const;

 private:
  std::vector<std::unique_ptr<Entity>> entities_;
  std::unordered_map<std::uint64_t, Entity*> entityById_;
  std::unordered_map<std::uint64_t, std::size_t> removedPositions_;
};

extern template class NamedTable<Layout>;

// Its current name is the active layout's.
class LayoutTable : public NamedTable<Layout> {
 public:
  [[nodiscard]] Layout* active() noexcept { return current(); }
  [[nodiscard]] const Layout* active() const noexcept { return current(); }
  // Adds handle to id for every entity of every layout that has a handle.
  void collectHandles(std::unordered_map<std::uint64_t, std::uint64_t>& ids) const;
  // By tab order, then by name byte-wise.
  [[nodiscard]] std::vector<std::string> namesInTabOrder() const;
};

// The entity of that id held by one of the layouts; null when none holds it.
[[nodiscard]] Entity* findLayoutEntity(const LayoutTable& layouts, std::uint64_t id);

}  // namespace torv::engine
