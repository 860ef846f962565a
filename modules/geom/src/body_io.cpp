// The saved-body record, little-endian throughout:
//   "TORVBREP" | u32 format 1 | u32 L | L bytes kernel version
//   | u64 S | S bytes kernel binary shape
//   | u32 F | F face tags | u32 E | E edge tags | u32 M | M i32 markers
//   | u64 FNV-1a 64 of everything before it.
// A tag is 10 bytes: u8 has colour, u32 colour index, u8 has rgb, u32 rgb.

#include "torv/geom/body_io.hpp"

#include <cstring>
#include <mutex>
#include <sstream>

#include <BinTools.hxx>

#include "body_impl.hpp"
#include "mesh_lock.hpp"
#include "occt_bridge.hpp"
#include "saved_shape_check.hpp"
#include "torv/geom/kernel_version.hpp"

namespace torv::geom {
namespace {

constexpr char kMagic[8] = {'T', 'O', 'R', 'V', 'B', 'R', 'E', 'P'};
constexpr std::uint32_t kFormat = 1;
constexpr std::size_t kMaxVersionText = 64;
constexpr std::uint64_t kMaxCount = 50'000'000;
constexpr std::size_t kTagBytes = 10;
constexpr std::size_t kSmallest = 44;

core::Error damaged() { return core::Error(core::code::damaged, "not a saved body, or damaged"); }

std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// ---- writing ----

template <class T>
void put(std::vector<std::uint8_t>& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(std::uint8_t(std::uint64_t(value) >> (8 * i)));
}

void putTags(std::vector<std::uint8_t>& out, const std::vector<SubshapeTag>& tags) {
  put<std::uint32_t>(out, std::uint32_t(tags.size()));
  for (const SubshapeTag& tag : tags) {
    put<std::uint8_t>(out, tag ? 1 : 0);
    put<std::uint32_t>(out, tag ? tag->colorIndex : 0);
    put<std::uint8_t>(out, tag && tag->rgb ? 1 : 0);
    put<std::uint32_t>(out, tag && tag->rgb ? *tag->rgb : 0);
  }
}

std::span<const std::uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

core::Result<std::string> shapeBytes(const Body& body) {
  if (!body.impl()) return std::string();
  std::ostringstream stream(std::ios::binary);
  BinTools::Write(body.shape(), stream, false, false, BinTools_FormatVersion_VERSION_4);
  if (!stream) return core::Error(core::code::writeFailed, "the body could not be written");
  std::string bytes = std::move(stream).str();
  // The reader's shape checks, so that every saved record loads.
  const bool loadable = soundShapeBytes(bytesOf(bytes)) && (body.shape().IsNull() || soundShape(body.shape()));
  if (!loadable) return core::Error(core::code::writeFailed, "the body could not be written");
  return bytes;
}

// The reader's limits, checked before writing so that every saved record loads.
bool withinReaderLimits(const Body& body, const std::string& versionText) {
  return versionText.size() <= kMaxVersionText && body.faceTags().size() <= kMaxCount &&
         body.edgeTags().size() <= kMaxCount && body.markers().size() <= kMaxCount;
}

std::vector<std::uint8_t> assemble(const Body& body, const std::string& versionText, const std::string& shape) {
  std::vector<std::uint8_t> out;
  out.reserve(kSmallest + versionText.size() + shape.size() +
              kTagBytes * (body.faceTags().size() + body.edgeTags().size()) + 4 * body.markers().size());
  out.insert(out.end(), kMagic, kMagic + 8);
  put<std::uint32_t>(out, kFormat);
  put<std::uint32_t>(out, std::uint32_t(versionText.size()));
  out.insert(out.end(), versionText.begin(), versionText.end());
  put<std::uint64_t>(out, shape.size());
  out.insert(out.end(), shape.begin(), shape.end());
  putTags(out, body.faceTags());
  putTags(out, body.edgeTags());
  put<std::uint32_t>(out, std::uint32_t(body.markers().size()));
  for (std::int32_t marker : body.markers()) put<std::uint32_t>(out, std::uint32_t(marker));
  put<std::uint64_t>(out, fnv1a(out));
  return out;
}

// ---- reading ----

template <class T>
T get(std::span<const std::uint8_t> in, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= std::uint64_t(in[at + i]) << (8 * i);
  return T(value);
}

struct Header {
  SavedBodyInfo info;
  std::size_t length = 0;  // 16 + L
};

std::optional<Header> readSavedBodyHeader(std::span<const std::uint8_t> in) {
  if (in.size() < kSmallest) return std::nullopt;
  if (std::memcmp(in.data(), kMagic, 8) != 0) return std::nullopt;
  const std::size_t end = in.size() - 8;
  if (get<std::uint64_t>(in, end) != fnv1a(in.first(end))) return std::nullopt;
  const std::uint32_t textLength = get<std::uint32_t>(in, 12);
  if (textLength > kMaxVersionText || 16 + std::size_t(textLength) > end) return std::nullopt;
  Header h;
  h.info.version = get<std::uint32_t>(in, 8);
  h.info.kernel.assign(reinterpret_cast<const char*>(in.data()) + 16, textLength);
  h.info.sameKernel = h.info.kernel == kernelVersion().version;
  h.length = 16 + textLength;
  return h;
}

// Reads forward from `p`, never past `end`; every read is checked first.
struct Cursor {
  std::span<const std::uint8_t> in;
  std::size_t p = 0;
  std::size_t end = 0;
  std::size_t left() const { return end - p; }
};

// A count of records of `size` bytes each, checked against what is left.
std::optional<std::uint64_t> readCount(Cursor& c, std::uint64_t size) {
  if (c.left() < 4) return std::nullopt;
  const std::uint64_t n = get<std::uint32_t>(c.in, c.p);
  c.p += 4;
  if (n > kMaxCount || size * n > c.left()) return std::nullopt;
  return n;
}

std::optional<std::vector<SubshapeTag>> readTags(Cursor& c) {
  const auto n = readCount(c, kTagBytes);
  if (!n) return std::nullopt;
  std::vector<SubshapeTag> tags(*n);
  for (SubshapeTag& tag : tags) {
    if (c.in[c.p] != 0) {
      SubshapeColor colour{get<std::uint32_t>(c.in, c.p + 1), std::nullopt};
      if (c.in[c.p + 5] != 0) colour.rgb = get<std::uint32_t>(c.in, c.p + 6);
      tag = colour;
    }
    c.p += kTagBytes;
  }
  return tags;
}

std::optional<std::vector<std::int32_t>> readMarkers(Cursor& c) {
  const auto n = readCount(c, 4);
  if (!n) return std::nullopt;
  std::vector<std::int32_t> markers(*n);
  for (std::int32_t& m : markers) {
    m = std::int32_t(get<std::uint32_t>(c.in, c.p));
    c.p += 4;
  }
  return markers;
}

struct Parts {
  std::span<const std::uint8_t> shape;
  std::vector<SubshapeTag> faces, edges;
  std::vector<std::int32_t> markers;
};

std::optional<Parts> readParts(Cursor& c) {
  Parts parts;
  if (c.left() < 8) return std::nullopt;
  const std::uint64_t s = get<std::uint64_t>(c.in, c.p);
  c.p += 8;
  if (s > c.left()) return std::nullopt;
  parts.shape = c.in.subspan(c.p, std::size_t(s));
  c.p += std::size_t(s);
  auto faces = readTags(c);
  auto edges = faces ? readTags(c) : std::nullopt;
  auto markers = edges ? readMarkers(c) : std::nullopt;
  if (!markers || c.p != c.end) return std::nullopt;
  parts.faces = std::move(*faces);
  parts.edges = std::move(*edges);
  parts.markers = std::move(*markers);
  return parts;
}

// The kernel's reader trusts its input, so the bytes are checked before it
// reads them and the shape it makes is walked before anything else uses it.
// The check also keeps the reader quiet: it prints to standard output only
// when the format line is not its own, and such bytes never reach it.
core::Result<Body> bodyOf(Parts parts) {
  if (!soundShapeBytes(parts.shape)) return damaged();
  std::istringstream stream(std::string(parts.shape.begin(), parts.shape.end()), std::ios::binary);
  TopoDS_Shape shape;
  BinTools::Read(shape, stream);
  if (shape.IsNull()) return occt::kernelError("load body", "the kernel could not read the saved shape");
  if (!soundShape(shape)) return damaged();
  // Stored lists are taken as they are: no normal form, no sorting.
  return Body(std::make_shared<const Body::Impl>(std::move(shape), std::move(parts.faces),
                                                 std::move(parts.edges), std::move(parts.markers)));
}

}  // namespace

core::Result<std::vector<std::uint8_t>> saveBody(const Body& body) {
  using Bytes = std::vector<std::uint8_t>;
  // The writer and the shape walk read the edges' representation lists, into
  // which meshing a body sharing this kernel shape writes. The lock is taken
  // outside the guard, which a kernel fault leaves without unwinding.
  std::optional<MeshLock> meshing;
  if (body.impl()) meshing.emplace(body.impl()->shape);
  return occt::guarded<Bytes>("save body", [&]() -> core::Result<Bytes> {
    const std::string versionText = kernelVersion().version;
    if (!withinReaderLimits(body, versionText)) {
      return core::Error(core::code::writeFailed, "the body could not be written");
    }
    auto shape = shapeBytes(body);
    if (core::isError(shape)) return core::errorOf(shape);
    return assemble(body, versionText, core::valueOf(shape));
  });
}

core::Result<Body> loadBody(std::span<const std::uint8_t> record) {
  // One guard over the whole read: the lists it allocates are bounded by the
  // record's size, but an allocation failure must still come back as an error.
  return occt::guarded<Body>("load body", [&]() -> core::Result<Body> {
    const std::optional<Header> header = readSavedBodyHeader(record);
    if (!header) return damaged();
    if (header->info.version != kFormat) {
      return core::Error(core::code::newerSavedBody, "the saved body is of a newer format");
    }
    Cursor cursor{record, header->length, record.size() - 8};
    std::optional<Parts> parts = readParts(cursor);
    if (!parts) return damaged();
    if (parts->shape.empty()) return Body();
    return bodyOf(std::move(*parts));
  });
}

std::optional<SavedBodyInfo> savedBodyInfo(std::span<const std::uint8_t> record) {
  return occt::guardedOr(std::optional<SavedBodyInfo>(), [&]() -> std::optional<SavedBodyInfo> {
    std::optional<Header> header = readSavedBodyHeader(record);
    if (!header) return std::nullopt;
    return std::move(header->info);
  });
}

}  // namespace torv::geom
