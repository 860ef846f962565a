#pragma once

// Saved-body records built by hand, field by field, for the reader's tests.

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <BinTools.hxx>
#include <TopoDS_Shape.hxx>

#include "torv/geom/kernel_version.hpp"

namespace torv::geom::testing {

using Bytes = std::vector<std::uint8_t>;

inline std::uint64_t fnv1a(const Bytes& bytes, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

inline void putAt(Bytes& b, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) b[at + i] = std::uint8_t(value >> (8 * i));
}

// Recomputes the trailing hash after an edit, so that only the edit is judged.
inline void rehash(Bytes& b) { putAt(b, b.size() - 8, fnv1a(b, b.size() - 8), 8); }

// Little-endian bytes of `value`, `size` bytes wide.
inline Bytes le(std::uint64_t value, int size) {
  Bytes b(size);
  putAt(b, 0, value, size);
  return b;
}

inline Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The record as laid out field by field, hash included.
inline Bytes handBuilt(const Bytes& shape, const Bytes& faceTags, std::uint32_t f, const Bytes& edgeTags,
                       std::uint32_t e, const Bytes& markers, std::uint32_t m) {
  const std::string version = kernelVersion().version;
  Bytes b = joined({text("TORVBREP"), le(1, 4), le(version.size(), 4), text(version), le(shape.size(), 8), shape,
                    le(f, 4), faceTags, le(e, 4), edgeTags, le(m, 4), markers});
  const Bytes hash = le(fnv1a(b, b.size()), 8);
  b.insert(b.end(), hash.begin(), hash.end());
  return b;
}

// A sound record around `shape` bytes, without tags or markers.
inline Bytes recordAround(const Bytes& shape) { return handBuilt(shape, {}, 0, {}, 0, {}, 0); }

// The kernel's own binary form of a shape, format version 4, no normals.
inline Bytes kernelBytes(const TopoDS_Shape& shape, bool withTriangles = false) {
  std::ostringstream out(std::ios::binary);
  BinTools::Write(shape, out, withTriangles, false, BinTools_FormatVersion_VERSION_4);
  return text(out.str());
}

}  // namespace torv::geom::testing
