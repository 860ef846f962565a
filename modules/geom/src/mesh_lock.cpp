#include "mesh_lock.hpp"

#include <array>
#include <bitset>
#include <cstdint>
#include <unordered_set>

#include <TopoDS_Iterator.hxx>

namespace torv::geom {
namespace {

constexpr std::size_t kStripeBits = 10;
constexpr std::size_t kStripes = std::size_t{1} << kStripeBits;

std::array<std::mutex, kStripes>& stripes() {
  static std::array<std::mutex, kStripes> mutexes;
  return mutexes;
}

// Fibonacci hashing of the address; its low bits are alignment, always zero.
std::size_t stripeOf(const TopoDS_Shape& shape) {
  const auto address = reinterpret_cast<std::uintptr_t>(shape.TShape().get());
  return static_cast<std::size_t>((std::uint64_t{address >> 4} * 0x9E3779B97F4A7C15ull) >> (64 - kStripeBits));
}

}  // namespace

std::vector<std::size_t> meshStripes(const TopoDS_Shape& shape) {
  // Each distinct kernel shape is visited once: a shape that places the same
  // sub-shapes many times over (a compound of compounds) would otherwise cost
  // as many visits as it has placements, which can grow exponentially.
  std::bitset<kStripes> marked;
  std::unordered_set<const TopoDS_TShape*> seen;
  std::vector<TopoDS_Shape> pending;
  if (!shape.IsNull()) pending.push_back(shape);
  while (!pending.empty()) {
    const TopoDS_Shape current = std::move(pending.back());
    pending.pop_back();
    if (!seen.insert(current.TShape().get()).second) continue;
    const TopAbs_ShapeEnum type = current.ShapeType();
    if (type == TopAbs_FACE || type == TopAbs_EDGE) marked.set(stripeOf(current));
    if (type == TopAbs_EDGE || type == TopAbs_VERTEX) continue;
    for (TopoDS_Iterator it(current, false, false); it.More(); it.Next()) pending.push_back(it.Value());
  }
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < kStripes; ++i) {
    if (marked.test(i)) indices.push_back(i);
  }
  return indices;
}

MeshLock::MeshLock(const TopoDS_Shape& shape) {
  const std::vector<std::size_t> indices = meshStripes(shape);
  held_.reserve(indices.size());
  for (const std::size_t i : indices) held_.emplace_back(stripes()[i]);
}

}  // namespace torv::geom
