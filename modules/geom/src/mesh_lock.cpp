#include "mesh_lock.hpp"

#include <array>
#include <bitset>
#include <cstdint>

#include <TopExp_Explorer.hxx>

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
  std::bitset<kStripes> marked;
  for (const TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE}) {
    for (TopExp_Explorer it(shape, type); it.More(); it.Next()) marked.set(stripeOf(it.Current()));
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
