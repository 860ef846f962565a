// Decoding a glyph's contours from `loca` and `glyf`: simple glyphs point by
// point, composite glyphs by reading their components, each moved and turned
// by its own transform.
#include <algorithm>

#include "text/font_bytes.hpp"
#include "text/font_data.hpp"

namespace torv::kest::sketch {
namespace {

using detail::FontBytes;
using detail::RawContour;
using detail::RawPoint;

// Nesting of composite glyphs: the character's own glyph is depth 0.
constexpr int kDeepestComponent = 8;
constexpr int kMostComponents = 64;
// Points decoded plus components visited for one outline. Real glyphs stay far
// below; without it, components that name each other 64 times over 8 levels
// would ask for 64^8 decodes.
constexpr std::uint64_t kMostOutlineWork = std::uint64_t(1) << 20;

// Simple-glyph flag bits.
constexpr std::uint8_t kOnCurve = 0x01, kShortX = 0x02, kShortY = 0x04, kRepeat = 0x08,
                       kSameOrPositiveX = 0x10, kSameOrPositiveY = 0x20;
// Component flag bits.
constexpr std::uint16_t kWordArguments = 0x0001, kArgumentsAreOffsets = 0x0002, kOneScale = 0x0008,
                        kMoreComponents = 0x0020, kTwoScales = 0x0040, kTwoByTwo = 0x0080;

// Where the glyph's data lie in the file; nothing when `loca` does not say.
std::optional<FontTable> glyphData(const Font::Data& font, std::uint32_t glyph) {
  if (glyph >= font.glyphCount) return std::nullopt;
  FontBytes in(font.bytes);
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (font.longOffsets) {
    a = in.u32(font.loca.offset + 4 * std::uint64_t(glyph));
    b = in.u32(font.loca.offset + 4 * std::uint64_t(glyph) + 4);
  } else {
    a = 2 * std::uint64_t(in.u16(font.loca.offset + 2 * std::uint64_t(glyph)));
    b = 2 * std::uint64_t(in.u16(font.loca.offset + 2 * std::uint64_t(glyph) + 2));
  }
  if (!in.sound() || b < a || b > font.glyf.length) return std::nullopt;
  return FontTable{font.glyf.offset + a, b - a};
}

double f2Dot14(FontBytes& in, std::uint64_t at) { return in.i16(at) / 16384.0; }

// One composite component's placement: (x, y) -> (a x + c y + e, b x + d y + f).
struct ComponentTransform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  [[nodiscard]] RawPoint apply(RawPoint p) const {
    return {a * p.x + c * p.y + e, b * p.x + d * p.y + f, p.onCurve};
  }
};

class OutlineDecoder {
 public:
  explicit OutlineDecoder(const Font::Data& font) : font_(font), in_(font.bytes) {}

  // Appends the glyph's contours; false when it cannot be read.
  bool decode(std::uint32_t glyph, int depth, std::vector<RawContour>& out) {
    if (depth > kDeepestComponent || !spend(1)) return false;
    auto data = glyphData(font_, glyph);
    if (!data) return false;
    if (data->length == 0) return true;
    std::int16_t contours = in_.i16(data->offset);
    if (!in_.sound()) return false;
    if (contours >= 0) return decodeSimple(data->offset, contours, out);
    return decodeComposite(data->offset, depth, out);
  }

 private:
  bool spend(std::uint64_t work) {
    work_ += work;
    return work_ <= kMostOutlineWork;
  }

  bool decodeSimple(std::uint64_t at, int contours, std::vector<RawContour>& out) {
    std::vector<std::uint16_t> ends(static_cast<std::size_t>(contours));
    for (int k = 0; k < contours; ++k) {
      ends[k] = in_.u16(at + 10 + 2 * std::uint64_t(k));
      if (k > 0 && ends[k] <= ends[k - 1]) return false;
    }
    if (!in_.sound()) return false;
    // The last end index is at most 65535 here, so the count fits the rule
    // only when it is not 65536.
    std::uint32_t count = contours == 0 ? 0 : std::uint32_t(ends.back()) + 1;
    if (count > 65535 || !spend(count)) return false;
    std::uint64_t afterEnds = at + 10 + 2 * std::uint64_t(contours);
    std::uint64_t cursor = afterEnds + 2 + in_.u16(afterEnds);
    auto flags = readFlags(cursor, count);
    std::vector<RawPoint> points(count);
    readCoordinates(cursor, flags, kShortX, kSameOrPositiveX, points, &RawPoint::x);
    readCoordinates(cursor, flags, kShortY, kSameOrPositiveY, points, &RawPoint::y);
    if (!in_.sound()) return false;
    std::uint32_t begin = 0;
    for (std::uint16_t end : ends) {
      RawContour contour(points.begin() + begin, points.begin() + end + 1);
      for (std::uint32_t i = begin; i <= end; ++i) contour[i - begin].onCurve = flags[i] & kOnCurve;
      out.push_back(std::move(contour));
      begin = std::uint32_t(end) + 1;
    }
    return true;
  }

  // One flag per point; a repeat never runs past the last point.
  std::vector<std::uint8_t> readFlags(std::uint64_t& cursor, std::uint32_t count) {
    std::vector<std::uint8_t> flags;
    flags.reserve(count);
    while (flags.size() < count && in_.sound()) {
      std::uint8_t flag = in_.u8(cursor++);
      flags.push_back(flag);
      if (!(flag & kRepeat)) continue;
      std::size_t repeats = std::min<std::size_t>(in_.u8(cursor++), count - flags.size());
      flags.insert(flags.end(), repeats, flag);
    }
    flags.resize(count);
    return flags;
  }

  // Each coordinate is a delta from the one before, starting at 0.
  void readCoordinates(std::uint64_t& cursor, const std::vector<std::uint8_t>& flags,
                       std::uint8_t shortBit, std::uint8_t sameBit, std::vector<RawPoint>& points,
                       double RawPoint::*field) {
    std::int32_t value = 0;
    for (std::size_t i = 0; i < flags.size() && in_.sound(); ++i) {
      if (flags[i] & shortBit) {
        std::int32_t step = in_.u8(cursor++);
        value += (flags[i] & sameBit) ? step : -step;
      } else if (!(flags[i] & sameBit)) {
        value += in_.i16(cursor);
        cursor += 2;
      }
      points[i].*field = value;
    }
  }

  bool decodeComposite(std::uint64_t at, int depth, std::vector<RawContour>& out) {
    std::uint64_t cursor = at + 10;
    std::uint16_t flags = 0;
    int components = 0;
    do {
      if (++components > kMostComponents) return false;
      flags = in_.u16(cursor);
      std::uint16_t glyph = in_.u16(cursor + 2);
      cursor += 4;
      ComponentTransform t = readTransform(cursor, flags);
      if (!in_.sound()) return false;
      std::vector<RawContour> part;
      if (!decode(glyph, depth + 1, part)) return false;
      for (auto& contour : part) {
        if (!spend(contour.size())) return false;
        for (auto& p : contour) p = t.apply(p);
        out.push_back(std::move(contour));
      }
    } while (flags & kMoreComponents);
    return true;
  }

  // The two arguments, then the scale or matrix. The arguments move the
  // component only when they are offsets; point matching is not done.
  ComponentTransform readTransform(std::uint64_t& cursor, std::uint16_t flags) {
    double first = 0;
    double second = 0;
    if (flags & kWordArguments) {
      first = in_.i16(cursor);
      second = in_.i16(cursor + 2);
      cursor += 4;
    } else {
      first = in_.i8(cursor);
      second = in_.i8(cursor + 1);
      cursor += 2;
    }
    ComponentTransform t;
    if (flags & kArgumentsAreOffsets) {
      t.e = first;
      t.f = second;
    }
    if (flags & kOneScale) {
      t.a = t.d = f2Dot14(in_, cursor);
      cursor += 2;
    } else if (flags & kTwoScales) {
      t.a = f2Dot14(in_, cursor);
      t.d = f2Dot14(in_, cursor + 2);
      cursor += 4;
    } else if (flags & kTwoByTwo) {
      t.a = f2Dot14(in_, cursor);
      t.b = f2Dot14(in_, cursor + 2);
      t.c = f2Dot14(in_, cursor + 4);
      t.d = f2Dot14(in_, cursor + 6);
      cursor += 8;
    }
    return t;
  }

  const Font::Data& font_;
  FontBytes in_;
  std::uint64_t work_ = 0;
};

}  // namespace

namespace detail {

std::optional<std::vector<RawContour>> glyphContours(const Font::Data& font, std::uint32_t glyph) {
  std::vector<RawContour> contours;
  OutlineDecoder decoder(font);
  if (!decoder.decode(glyph, 0, contours)) return std::nullopt;
  return contours;
}

}  // namespace detail
}  // namespace torv::kest::sketch
