/*
 * Reads SHX shape, bigfont and unifont files into per-shape byte-code tables, and turns a shape's
 * codes into polyline strokes when they are first asked for. parseShxFont checks the signature,
 * chooses the reader for the kind, and then builds the upper-case name index; loadShxFont supplies
 * it with a file's bytes. glyph runs a shape's codes once through runShape with a fresh ShxPen and
 * keeps the result. runShape interprets the commands and hands command 7 to subshape, which calls
 * back into runShape under one shared command budget and a depth limit. The pen gathers strokes,
 * joining consecutive lines into one polyline until it is lifted or jumps.
 */
#include "torv/engine/shx_font.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "torv/core/platform.hpp"

// Notation: T is the offset of the signature's end byte 0x1A; every header
// field is little-endian and unsigned. Shape byte codes: vectors 0x10-0xFF
// (length in the high nibble, direction in the low), commands 0-15 below.
namespace torv::engine {
namespace {

using math::Vector2;
constexpr double kShxPi = std::numbers::pi;
// runShape returns once depth passes this value, so subshapes may nest at most eight levels below
// the top shape.
constexpr int kMaxSubshapeDepth = 8;
// Command 4 multiplies the scale; past this, points lose all meaning.
constexpr double kMaxShxScale = 1e12;
// The cap is 16 MiB, and a larger file is refused before any byte is read.
constexpr std::size_t kMaxShxFileBytes = 16u << 20;

// The unit step selected by a vector byte's low nibble; the high nibble multiplies it.
constexpr Vector2 kShxDirections[16] = {{1, 0},  {1, 0.5},   {1, 1},   {0.5, 1},  {0, 1},  {-0.5, 1},
                                     {-1, 1}, {-1, 0.5},  {-1, 0},  {-1, -0.5}, {-1, -1}, {-0.5, -1},
                                     {0, -1}, {0.5, -1},  {1, -1},  {1, -0.5}};

// Reads little-endian fields. at, u16 and u32 do no bounds checks, so every caller tests fits
// first. fits compares against the remaining size, so at + length can never overflow.
class ShxBytes {
 public:
  explicit ShxBytes(std::string_view b) : b_(b) {}
  std::size_t size() const { return b_.size(); }
  std::uint8_t at(std::size_t i) const { return static_cast<std::uint8_t>(b_[i]); }
  std::uint32_t u16(std::size_t i) const { return at(i) | (at(i + 1) << 8); }
  std::uint32_t u32(std::size_t i) const { return u16(i) | (u16(i + 2) << 16); }
  bool fits(std::size_t at, std::size_t length) const { return at <= b_.size() && length <= b_.size() - at; }
  std::string_view slice(std::size_t at, std::size_t length) const { return b_.substr(at, length); }

 private:
  std::string_view b_;
};

// Upper-cases ASCII letters only and passes every other byte through, so names compare
// case-insensitively only within ASCII.
std::string shxUpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A definition: a name up to the first NUL, then the byte codes.
struct ShxDefinition {
  std::string_view name;
  std::string_view afterName;  // empty without a NUL
};

// Without a NUL, the whole definition is the name and there are no codes.
ShxDefinition splitShxDefinition(std::string_view def) {
  const std::size_t nul = def.find('\0');
  if (nul == std::string_view::npos) return {def, {}};
  return {def.substr(0, nul), def.substr(nul + 1)};
}

std::vector<std::uint8_t> shxCodes(std::string_view bytes) { return {bytes.begin(), bytes.end()}; }

// Shapes layout: a 16-bit count at T+5, then that many (number, length) index entries from T+7,
// then the definitions back to back in index order. The first definition that overruns the file
// ends the read. Shape 0 holds the font name and the above and below heights.
void readShapes(const ShxBytes& b, std::size_t t, ShxFont& font) {
  const std::uint32_t count = b.u16(t + 5);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> index;
  std::size_t at = t + 7;
  for (std::uint32_t i = 0; i < count && b.fits(at, 4); ++i, at += 4) index.emplace_back(b.u16(at), b.u16(at + 2));
  for (const auto& [number, length] : index) {
    if (!b.fits(at, length)) break;
    const ShxDefinition d = splitShxDefinition(b.slice(at, length));
    at += length;
    if (number == 0) {
      font.name = std::string(d.name);
      if (d.afterName.size() >= 2) {
        font.above = static_cast<std::uint8_t>(d.afterName[0]);
        font.below = static_cast<std::uint8_t>(d.afterName[1]);
      }
      continue;
    }
    font.shapes[number] = shxCodes(d.afterName);
    font.shapeNames[number] = shxUpperCase(d.name);
  }
}

// Bigfont layout: the definition count at T+3, the escape-range count at T+5, 4-byte ranges from
// T+7, then 8-byte entries giving number, length and absolute file offset. Only the low byte of
// each range bound is kept. An entry with zero length or data outside the file is skipped without
// ending the read.
void readBigfont(const ShxBytes& b, std::size_t t, ShxFont& font) {
  const std::uint32_t count = b.u16(t + 3);
  const std::uint32_t ranges = b.u16(t + 5);
  std::size_t at = t + 7;
  for (std::uint32_t i = 0; i < ranges && b.fits(at, 4); ++i, at += 4)
    font.escapeRanges.emplace_back(b.at(at), b.at(at + 2));
  for (std::uint32_t i = 0; i < count && b.fits(at, 8); ++i, at += 8) {
    const std::uint32_t number = b.u16(at);
    const std::uint32_t length = b.u16(at + 2);
    const std::uint32_t offset = b.u32(at + 4);
    if (length == 0 || !b.fits(offset, length)) continue;
    const ShxDefinition d = splitShxDefinition(b.slice(offset, length));
    if (number != 0) {
      font.shapes[number] = shxCodes(d.afterName);
      continue;
    }
    font.name = std::string(d.name);
    if (d.afterName.empty()) continue;
    const auto info = [&](std::size_t k) { return static_cast<std::uint8_t>(d.afterName[k]); };
    // An above of 0 becomes 8. charWidth takes the fourth info byte when that byte exists and is
    // nonzero, and otherwise takes above.
    font.above = info(0) == 0 ? 8 : info(0);
    font.charWidth = d.afterName.size() >= 4 && info(3) != 0 ? info(3) : font.above;
  }
}

// Unifont layout: a 32-bit count at T+1, an info definition whose length sits at T+5, then records
// of number, length and inline data. Only an info block that overruns the file fails the parse; a
// record that overruns just ends the read. No shape names are recorded for this kind.
bool readUnifont(const ShxBytes& b, std::size_t t, ShxFont& font) {
  const std::uint32_t count = b.u32(t + 1);
  const std::uint32_t infoLength = b.u16(t + 5);
  if (!b.fits(t + 7, infoLength)) return false;
  const ShxDefinition info = splitShxDefinition(b.slice(t + 7, infoLength));
  font.name = std::string(info.name);
  if (info.afterName.size() >= 2) {
    font.above = static_cast<std::uint8_t>(info.afterName[0]);
    font.below = static_cast<std::uint8_t>(info.afterName[1]);
  }
  std::size_t at = t + 7 + infoLength;
  for (std::uint32_t i = 0; i < count && b.fits(at, 4); ++i) {
    const std::uint32_t number = b.u16(at);
    const std::uint32_t length = b.u16(at + 2);
    if (!b.fits(at + 4, length)) break;
    font.shapes[number] = shxCodes(splitShxDefinition(b.slice(at + 4, length)).afterName);
    at += 4 + length;
  }
  return true;
}

std::shared_ptr<ShxFont> shxFailure(std::string* error, const char* message) {
  if (error) *error = message;
  return nullptr;
}

// The whole file when it is a regular file within the size cap.
std::optional<std::string> readShxFileBytes(const std::filesystem::path& path) {
  // Non-blocking, so that a named pipe in a font folder cannot stall the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> content;
  struct stat info {};
  // Anything other than a regular file within the cap, such as a pipe or a directory, yields
  // nothing.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= kMaxShxFileBytes) {
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // A short read, for example from a file that shrank during the read, leaves content empty
    // rather than returning part of the bytes.
    if (done == bytes.size()) content = std::move(bytes);
  }
  ::close(fd);
  return content;
}

// The octant byte of commands 10 and 11: starting octant, octant count
// (0 meaning 8) and direction (clockwise when the top bit is set).
struct ShxOctants {
  int start = 0;
  int count = 8;
  double direction = 1;
};

// Bits 4-6 give the start octant, bits 0-2 give the count, and bit 7 gives the turn. For example,
// 0x12 starts at octant 1 and covers 2 octants counter-clockwise, while 0xA0 starts at octant 2,
// covers 8 octants and turns clockwise.
ShxOctants octantsOf(std::uint32_t sc) {
  ShxOctants o;
  o.start = static_cast<int>((sc >> 4) & 7);
  o.count = static_cast<int>(sc & 7) == 0 ? 8 : static_cast<int>(sc & 7);
  o.direction = (sc & 0x80) ? -1 : 1;
  return o;
}

// The pen lies on the circle at the start angle, so the centre is one radius back along that
// angle. For example, sc 0x12 starts at π/4 and sweeps π/2.
void octantArc(ShxPen& pen, double radius, std::uint32_t sc) {
  if (radius == 0) return;
  const ShxOctants o = octantsOf(sc);
  const double a0 = o.start * kShxPi / 4;
  const Vector2 centre = pen.position - radius * Vector2{std::cos(a0), std::sin(a0)};
  pen.arcTo(centre, radius, a0, o.count * o.direction * kShxPi / 4);
}

// Offsets are in 256ths of an octant.
void fractionalArc(ShxPen& pen, double radius, std::uint32_t sc, std::uint32_t startOffset, std::uint32_t endOffset) {
  if (radius == 0) return;
  const ShxOctants o = octantsOf(sc);
  const double d = o.direction;
  // The start moves startOffset/256 of an octant away from the start octant, in the direction of
  // the turn.
  const double a0 = (o.start + d * startOffset / 256.0) * kShxPi / 4;
  // A zero end offset ends after the full count. Otherwise the last octant is drawn only in part:
  // with start 0, count 2, end offset 128 and a counter-clockwise turn, the arc ends at 1.5
  // octants.
  const double end = endOffset == 0 ? o.start + d * o.count : o.start + d * (o.count - 1) + d * endOffset / 256.0;
  const Vector2 centre = pen.position - radius * Vector2{std::cos(a0), std::sin(a0)};
  pen.arcTo(centre, radius, a0, end * kShxPi / 4 - a0);
}

// A bulge of 127 is a half circle, counter-clockwise for a positive bulge.
void bulgeTo(ShxPen& pen, Vector2 target, double bulge) {
  if (bulge == 0) {
    pen.lineTo(target);
    return;
  }
  // theta is the swept angle. A bulge of 127 gives 4·atan(1) = π, a half circle whose radius is
  // half the chord and whose centre sits at the chord's midpoint.
  const double theta = 4 * std::atan(bulge / 127);
  const Vector2 chord = target - pen.position;
  const double length = chord.length();
  // A zero-length chord draws nothing and leaves the pen where it is.
  if (length == 0) return;
  const double radius = length / (2 * std::sin(std::abs(theta) / 2));
  const Vector2 normal = Vector2{-chord.y, chord.x} / length;
  // The centre lies on the left-hand normal for a positive bulge and on the right-hand one for a
  // negative bulge, at a distance of r·cos(θ/2) from the chord's midpoint.
  const double offset = theta > 0 ? radius * std::cos(theta / 2) : -radius * std::cos(theta / 2);
  const Vector2 centre = pen.position + chord / 2 + offset * normal;
  const Vector2 from = pen.position - centre;
  pen.arcTo(centre, radius, std::atan2(from.y, from.x), theta);
  // Snapping to the target removes the rounding drift of the last arc point.
  pen.position = target;
}

}  // namespace

// The pen

void ShxPen::lineTo(Vector2 point) {
  // Drawing any line cancels a pending dot.
  dotPending = false;
  if (penDown) {
    // A new stroke starts at the current position only when no stroke is being continued, so
    // consecutive segments join into one polyline.
    if (!extending) {
      strokes.push_back({position});
      extending = true;
    }
    strokes.back().push_back(point);
  }
  position = point;
}

void ShxPen::penUp() {
  // A pen-down followed by no line emits a zero-length stroke, so the point still shows as a dot.
  if (penDown && dotPending) strokes.push_back({position, position});
  dotPending = false;
  penDown = false;
  extending = false;
}

void ShxPen::arcTo(Vector2 centre, double radius, double start, double sweep) {
  // Arcs use four segments per octant and at least one in all; for example, a sweep of π/2 gives 8
  // steps.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kShxPi / 4) * 4)));
  for (int i = 1; i <= steps; ++i) {
    const double a = start + i * sweep / steps;
    lineTo(centre + radius * Vector2{std::cos(a), std::sin(a)});
  }
}

// The font

std::uint32_t ShxFont::shapeNumber(std::string_view shapeName) const {
  // Names are stored upper-cased, so the lookup ignores ASCII case. A result of 0 means not found,
  // and resolve treats it that way.
  const auto found = numbersByName_.find(shxUpperCase(shapeName));
  return found == numbersByName_.end() ? 0 : found->second;
}

std::string ShxFont::shapeName(std::uint32_t number) const {
  const auto found = shapeNames.find(number);
  return found == shapeNames.end() ? std::string() : found->second;
}

// Builds a glyph on its first request and keeps it. The lock covers both the lookup and the build,
// so concurrent callers build each number only once.
const ShxGlyph* ShxFont::glyph(std::uint32_t number) const {
  const auto codes = shapes.find(number);
  if (codes == shapes.end()) return nullptr;
  const std::lock_guard lock(glyphLock_);
  auto& slot = glyphs_[number];
  if (slot) return slot.get();
  ShxPen pen;
  // One budget covers the glyph and every subshape it calls, which bounds the work done for
  // looping or very large definitions.
  std::int64_t budget = kGlyphBudget;
  runShape(codes->second, 0, pen, budget);
  auto built = std::make_unique<ShxGlyph>();
  // The pen's end point becomes the advance to the next character.
  built->advance = pen.position;
  bool first = true;
  for (const auto& stroke : pen.strokes) {
    for (const Vector2 p : stroke) {
      // The first point seeds the box, and a glyph with no points keeps the default box.
      built->minX = first ? p.x : std::min(built->minX, p.x);
      built->minY = first ? p.y : std::min(built->minY, p.y);
      built->maxX = first ? p.x : std::max(built->maxX, p.x);
      built->maxY = first ? p.y : std::max(built->maxY, p.y);
      first = false;
    }
  }
  built->strokes = std::move(pen.strokes);
  slot = std::move(built);
  return slot.get();
}

// Reads the subshape reference that follows command 7 and draws that subshape. The reference takes
// two bytes in a unifont. In a bigfont it takes seven bytes when the first is 0 (number, then x,
// y, width and height), two when the first falls in an escape range, and one otherwise. at moves
// past the reference even while skipping, so the bytes after it are not misread as commands.
void ShxFont::subshape(const std::vector<std::uint8_t>& codes, std::size_t& at, bool skipping, int depth,
                       ShxPen& pen, std::int64_t& budget) const {
  const auto byte = [&](std::size_t k) -> std::uint32_t { return k < codes.size() ? codes[k] : 0; };
  std::uint32_t number = byte(at);
  bool extended = false;
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  if (kind == Kind::Unifont) {
    number = (byte(at) << 8) | byte(at + 1);
    at += 2;
  } else if (kind == Kind::Bigfont && number == 0) {
    extended = true;
    number = (byte(at + 1) << 8) | byte(at + 2);
    x = byte(at + 3);
    y = byte(at + 4);
    width = byte(at + 5);
    height = byte(at + 6);
    at += 7;
  } else if (kind == Kind::Bigfont && std::any_of(escapeRanges.begin(), escapeRanges.end(), [&](const auto& r) {
               return number >= r.first && number <= r.second;
             })) {
    number = (number << 8) | byte(at + 1);
    at += 2;
  } else {
    at += 1;
  }
  const auto found = shapes.find(number);
  if (skipping || found == shapes.end()) return;
  if (!extended) {
    // An ordinary subshape draws with the pen down, starting from the current position. The
    // caller's pen-up state is restored afterwards, but any change to position or scale carries
    // over.
    const bool wasDown = pen.penDown;
    pen.penDown = true;
    pen.dotPending = false;
    pen.extending = false;
    runShape(found->second, depth + 1, pen, budget);
    pen.extending = false;
    if (!wasDown) {
      pen.penDown = false;
      pen.dotPending = false;
    }
    return;
  }
  // An extended subshape is drawn by a fresh pen and then placed at the current position, offset
  // by (x, y) times scale and stretched by width/charWidth and height/above. For example, a width
  // of 16 with a charWidth of 8 doubles x. The caller's pen position does not move.
  ShxPen inner;
  runShape(found->second, depth + 1, inner, budget);
  const double sx = width > 0 ? width / charWidth : 1;
  const double sy = height > 0 ? height / above : 1;
  const Vector2 origin = pen.position + pen.scale * Vector2{double(x), double(y)};
  for (auto& stroke : inner.strokes) {
    for (Vector2& p : stroke) p = origin + pen.scale * Vector2{sx * p.x, sy * p.y};
    pen.strokes.push_back(std::move(stroke));
  }
  pen.extending = false;
}

// Interprets the codes until command 0, the end of the codes, or an empty budget. Each command
// uses one unit of a budget shared with nested subshapes. Command 14 marks the next command to be
// skipped: that command still consumes its operand bytes but neither draws nor changes the pen.
void ShxFont::runShape(const std::vector<std::uint8_t>& codes, int depth, ShxPen& pen, std::int64_t& budget) const {
  if (depth > kMaxSubshapeDepth) return;
  const auto byte = [&](std::size_t k) -> std::uint32_t { return k < codes.size() ? codes[k] : 0; };
  // Displacement operands are signed bytes, ranging from -128 to 127.
  const auto signedByte = [&](std::size_t k) { return static_cast<double>(static_cast<std::int8_t>(byte(k))); };
  bool skipNext = false;
  std::size_t at = 0;
  while (at < codes.size() && budget > 0) {
    --budget;
    const std::uint8_t command = codes[at++];
    const bool skipping = skipNext;
    skipNext = false;
    if (command >= 0x10) {
      // A vector byte moves length times scale along its direction; for example, 0x24 moves
      // 2·scale along kShxDirections[4].
      if (!skipping) pen.lineTo(pen.position + (command >> 4) * pen.scale * kShxDirections[command & 0x0F]);
      continue;
    }
    switch (command) {
      case 0:
        if (!skipping) return;
        break;
      case 1:
        if (skipping) break;
        pen.penDown = true;
        // Pen-down breaks off any stroke in progress. It arms a dot unless a stroke was being
        // extended.
        pen.dotPending = !pen.extending;
        pen.extending = false;
        break;
      case 2:
        if (!skipping) pen.penUp();
        break;
      case 3:
      case 4: {
        const std::uint32_t n = byte(at++);
        if (skipping) break;
        // Command 4 multiplies the scale by the operand byte and command 3 divides by it. The
        // product is capped, and a divisor of 0 is ignored.
        if (command == 4) pen.scale = std::min(pen.scale * n, kMaxShxScale);
        else if (n != 0) pen.scale /= n;
        break;
      }
      case 5:
        if (!skipping) pen.stack.push_back(pen.position);
        break;
      case 6:
        // A pop from an empty stack is ignored, and a successful pop breaks the current stroke.
        if (skipping || pen.stack.empty()) break;
        pen.position = pen.stack.back();
        pen.stack.pop_back();
        pen.extending = false;
        break;
      case 7: subshape(codes, at, skipping, depth, pen, budget); break;
      case 8: {
        const Vector2 d{signedByte(at), signedByte(at + 1)};
        at += 2;
        if (!skipping) pen.lineTo(pen.position + d * pen.scale);
        break;
      }
      case 9:
        // Pairs run until (0, 0) or the end of the codes.
        while (at + 2 <= codes.size()) {
          const Vector2 d{signedByte(at), signedByte(at + 1)};
          at += 2;
          if (d.x == 0 && d.y == 0) break;
          if (!skipping) pen.lineTo(pen.position + d * pen.scale);
        }
        break;
      case 10: {
        const std::uint32_t radius = byte(at), sc = byte(at + 1);
        at += 2;
        if (!skipping) octantArc(pen, radius * pen.scale, sc);
        break;
      }
      case 11: {
        const std::uint32_t startOffset = byte(at), endOffset = byte(at + 1);
        // The radius is a big-endian 16-bit value held in operand bytes 3 and 4.
        const double radius = (byte(at + 2) * 256.0 + byte(at + 3)) * pen.scale;
        const std::uint32_t sc = byte(at + 4);
        at += 5;
        if (!skipping) fractionalArc(pen, radius, sc, startOffset, endOffset);
        break;
      }
      case 12: {
        const Vector2 d{signedByte(at), signedByte(at + 1)};
        const double bulge = signedByte(at + 2);
        at += 3;
        if (!skipping) bulgeTo(pen, pen.position + d * pen.scale, bulge);
        break;
      }
      // Works like command 9 but with a bulge byte after each pair; the (0, 0) terminator carries
      // no bulge.
      case 13:
        while (at + 2 <= codes.size()) {
          const Vector2 d{signedByte(at), signedByte(at + 1)};
          if (d.x == 0 && d.y == 0) {
            at += 2;
            break;
          }
          const double bulge = signedByte(at + 2);
          at += 3;
          if (!skipping) bulgeTo(pen, pen.position + d * pen.scale, bulge);
        }
        break;
      case 14: skipNext = true; break;
      default: break;
    }
  }
}

// Parsing

std::shared_ptr<ShxFont> parseShxFont(std::string_view bytes, std::string* error) {
  const ShxBytes b(bytes);
  if (b.size() < 30) return shxFailure(error, "not an SHX file");
  // The signature runs up to the first 0x1A byte within the first 64 bytes. Its words choose the
  // kind, and every header offset after this point is relative to that byte.
  const std::size_t t = bytes.substr(0, 64).find('\x1A');
  if (t == std::string_view::npos) return shxFailure(error, "not an SHX file");
  const std::string_view signature = bytes.substr(0, t);
  if (signature.size() < 10 || signature.substr(0, 10) != "AutoCAD-86") return shxFailure(error, "not an SHX file");
  auto font = std::make_shared<ShxFont>();
  const char* truncated = nullptr;
  if (signature.find("unifont") != std::string_view::npos) {
    font->kind = ShxFont::Kind::Unifont;
    truncated = "truncated unifont header";
  } else if (signature.find("bigfont") != std::string_view::npos) {
    font->kind = ShxFont::Kind::Bigfont;
    truncated = "truncated bigfont header";
  } else if (signature.find("shapes") != std::string_view::npos) {
    truncated = "truncated shapes header";
  } else {
    return shxFailure(error, "unknown SHX format");
  }
  // The 7 bytes after T cover every fixed header field that the readers read.
  if (b.size() < t + 7) return shxFailure(error, truncated);
  switch (font->kind) {
    case ShxFont::Kind::Shapes: readShapes(b, t, *font); break;
    case ShxFont::Kind::Bigfont: readBigfont(b, t, *font); break;
    case ShxFont::Kind::Unifont:
      if (!readUnifont(b, t, *font)) return shxFailure(error, truncated);
      break;
  }
  // above is later used as a divisor, so a zero or missing height becomes 1.
  if (!(font->above > 0)) font->above = 1.0;
  // Of two shapes with one name, the lower number answers.
  for (const auto& [number, shapeName] : font->shapeNames) {
    // Unnamed shapes get no entry in the name index.
    if (shapeName.empty()) continue;
    auto [slot, added] = font->numbersByName_.emplace(shapeName, number);
    if (!added && number < slot->second) slot->second = number;
  }
  return font;
}

std::shared_ptr<ShxFont> loadShxFont(const std::filesystem::path& path, std::string* error) {
  const std::optional<std::string> bytes = readShxFileBytes(path);
  if (!bytes) {
    // Missing, unreadable, non-regular and oversized files all give this one message.
    if (error) *error = "cannot open " + core::platform::pathText(path);
    return nullptr;
  }
  return parseShxFont(*bytes, error);
}

}  // namespace torv::engine
