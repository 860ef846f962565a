/*
 * Builds solid, body, region and surface entities from an entity record's group-code pairs.
 * buildAcisKind cuts a surface's pairs at its AcDbSurface marker and hands the rest to
 * readAcisEntity, which decodes the model lines and reads the version and GUID. For surfaces it
 * then reads the class fields through readSurfaceData and SurfaceFieldReader, and sizes each
 * binary item against the input length. A record with a 290 flag and no model text is queued in
 * the shared read state under its handle. A 3DSOLID's history handles are queued the same way, so
 * later passes can attach models and histories by solid id.
 */
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "dxf_acis.hpp"
#include "torv/core/number_text.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

// A GUID value is kept only when it has exactly this many characters; any other length leaves the
// solid with an empty GUID.
constexpr std::size_t kBracedGuidLength = 38;

std::string acisValueWithBlanks(const GroupCodePair& pair) {
  // Appends the counted trailing blanks back onto the value, so a model line that ends in spaces
  // keeps them; value "ab" with trailingBlanks 2 gives "ab  ".
  std::string text = pair.value;
  if (pair.trailingBlanks > 0) text.append(static_cast<std::size_t>(pair.trailingBlanks), ' ');
  return text;
}

// The leading decimal integer, as the C library reads it; none when the
// text starts with no number or the number does not fit.
std::optional<std::int32_t> acisLeadingInteger(std::string_view text) {
  // Blanks and tabs are skipped and one '+' is dropped, because from_chars accepts neither; a '-'
  // stays and gives a negative number. Text after the digits is ignored: "  +42 x" gives 42, while
  // "x1" and "99999999999" give none.
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  if (text[start] == '+') ++start;
  std::int32_t value = 0;
  const char* first = text.data() + start;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc() || end == first) return std::nullopt;
  return value;
}

bool isSurfaceHexDigit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Byte pairs from the start up to the first pair holding a non-digit; an
// odd last digit is dropped.
void appendSurfaceBytes(std::vector<std::uint8_t>& bytes, std::string_view text) {
  // Each step takes two characters and stops before a lone last digit, so "ABC" adds only 0xAB,
  // and "A1G2" adds 0xA1 and then stops.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    if (!isSurfaceHexDigit(text[i]) || !isSurfaceHexDigit(text[i + 1])) return;
    // High digit times 16 plus low digit: "7f" gives 127.
    bytes.push_back(static_cast<std::uint8_t>(hexDigitValue(text[i]) * 16 + hexDigitValue(text[i + 1])));
  }
}

// Every item's buffer cut or padded to its bit count. A count the input
// could never have supplied would pad hundreds of megabytes of zeros.
void sizeBinaryItems(engine::SurfaceData& data) {
  // The size of the whole input bounds every item, since no item can carry more bytes than the
  // file held.
  const std::uint64_t limit = readState().inputBytes;
  for (engine::SurfaceField& field : data.fields) {
    for (engine::EmbeddedEntity& item : field.curves) {
      // A negative bit count leaves the item with no bytes.
      if (item.bits < 0) {
        item.data.clear();
        continue;
      }
      // Rounds bits up to whole bytes: 9 bits need 2, 16 need 2, 0 need 0.
      const std::uint64_t bytes = (static_cast<std::uint64_t>(item.bits) + 7) / 8;
      if (bytes > limit) {
        throw DxfRejection("a surface's binary data of " + std::to_string(item.bits) +
                           " bits is larger than the file");
      }
      // Short data is padded with zero bytes and long data is truncated, so afterwards data.size()
      // equals the byte count.
      item.data.resize(static_cast<std::size_t>(bytes), 0);
    }
  }
}

// Any kind name other than the three listed, each surface class name included, maps to Surface.
engine::SolidKind solidKindOf(std::string_view kind) noexcept {
  if (kind == "3DSOLID") return engine::SolidKind::Solid3D;
  if (kind == "BODY") return engine::SolidKind::Body;
  if (kind == "REGION") return engine::SolidKind::Region;
  return engine::SolidKind::Surface;
}

// Every history object the solid names; its procedural record is made from
// the history once the OBJECTS section is read.
void recordSolidHistories(std::uint64_t id, const std::vector<GroupCodePair>& pairs) {
  for (const GroupCodePair& pair : pairs) {
    // A 350 value of "0" is an empty reference and is skipped; every other value is queued with
    // the solid's id after normalisation.
    if (pair.code == 350 && pair.value != "0") readState().pendingSolidHistories.emplace_back(id, normalizedHandle(pair.value));
  }
}

}  // namespace

std::string decodeAcisLine(std::string_view text) {
  std::string decoded(text);
  for (char& c : decoded) {
    const auto code = static_cast<unsigned char>(c);
    // Only printable non-space ASCII is mapped: 'A' (65) becomes '^' (94), while space, tab and
    // bytes above 126 pass unchanged.
    if (code >= 33 && code <= 126) c = static_cast<char>(159 - code);
  }
  return decoded;
}

EntityAndHandle readAcisEntity(const std::vector<GroupCodePair>& pairs, engine::SolidKind kind) {
  std::vector<std::string> lines;
  // Group 3 pieces collect here and are prefixed to the next group 1 line, which then clears them;
  // pieces after the last group 1 are dropped.
  std::string continuation;
  // Stays 1 when no group 70 holds a readable integer.
  std::int32_t version = 1;
  std::string handle;
  std::string guid;
  bool seen290 = false;
  // seen290 records that the flag exists at all; set290 records that it is non-zero, and only then
  // does a later group 2 count as the GUID.
  bool set290 = false;
  for (const GroupCodePair& pair : pairs) {
    switch (pair.code) {
      case 1:
        lines.push_back(continuation + decodeAcisLine(acisValueWithBlanks(pair)));
        continuation.clear();
        break;
      case 3: continuation += decodeAcisLine(acisValueWithBlanks(pair)); break;
      case 70:
        if (const auto value = acisLeadingInteger(pair.value)) version = *value;
        break;
      case 290:
        seen290 = true;
        set290 = pair.value != "0";
        break;
      case 2:
        // A group 2 that comes before the 290 flag, or under a zero flag, is ignored.
        if (set290) guid = pair.value;
        break;
      case 5: handle = pair.value; break;
      default: break;
    }
  }
  EntityAndHandle result;
  bool hasModelText = false;
  // A record whose lines are all empty counts as having no model text.
  for (const std::string& line : lines) hasModelText = hasModelText || !line.empty();
  // With neither model text nor a 290 flag, the result holds no entity and the caller builds
  // nothing.
  if (!hasModelText && !seen290) return result;
  if (hasModelText) {
    // Inline model text leaves nothing to attach later, so the handle is dropped; otherwise the
    // handle is returned and any empty lines are discarded.
    handle.clear();
  } else {
    lines.clear();
    result.handle = handle;
  }
  auto solid = std::make_unique<engine::Solid3DEntity>(kind, std::vector<std::uint8_t>{}, std::move(lines), version);
  // A non-zero 290 with a 38-character group 2 keeps that GUID; a 36-character value, or a zero
  // 290, gives an empty GUID.
  solid->setGuid(set290 && guid.size() == kBracedGuidLength ? guid : std::string());
  result.entity = std::move(solid);
  return result;
}

// Moves to the next layout entry and resets the progress kept per entry: the component index of
// points and matrices, and the pending-size flag of binary items.
void SurfaceFieldReader::advance() {
  ++cursor_;
  component_ = 0;
  sizePending_ = false;
}

// Chooses by the value type of the entry at the cursor; the caller guarantees that cursor_ is
// below layout_.size().
bool SurfaceFieldReader::feedEntry(const GroupCodePair& pair) {
  const engine::SurfaceFieldSpec& spec = layout_[cursor_];
  engine::SurfaceField& field = data_.fields[cursor_];
  const std::int32_t code = spec.code;
  switch (static_cast<int>(spec.valueType)) {
    case 0:
    case 1:
    case 2:
      if (pair.code != code) return false;
      // Type 2 stores a real in d; types 0 and 1 both store an integer in i.
      if (static_cast<int>(spec.valueType) == 2) {
        field.d = toReal(pair.value);
      } else {
        field.i = toInt(pair.value);
      }
      advance();
      return true;
    case 3: {
      // The components arrive on code, code+10 and code+20 in that order: with code 10 the pairs
      // 10, 20, 30 fill the point, and a 30 arriving first is a mismatch.
      if (pair.code != code + 10 * static_cast<std::int32_t>(component_)) return false;
      const double value = toReal(pair.value);
      if (component_ == 0) first_ = value;
      if (component_ == 1) second_ = value;
      if (component_ == 2) {
        // The point is written only once its third component arrives; the first two wait in first_
        // and second_.
        field.p = {first_, second_, value};
        advance();
      } else {
        ++component_;
      }
      return true;
    }
    case 4:
      if (pair.code != code) return false;
      field.m[component_] = toReal(pair.value);
      // Every matrix element uses the same code, and the entry ends once all of field.m's slots
      // are filled.
      if (++component_ == field.m.size()) advance();
      return true;
    case 5:
      // A 90 right after an item's type code is that item's bit count; a later 90 is not taken
      // here.
      if (sizePending_ && pair.code == 90) {
        field.curves.back().bits = toInt(pair.value);
        sizePending_ = false;
        return true;
      }
      if (pair.code == code) {
        engine::EmbeddedEntity item;
        item.type = toInt(pair.value);
        field.curves.push_back(std::move(item));
        sizePending_ = true;
        return true;
      }
      // Code 310 data appends to the latest item; a 310 before any item falls through as a
      // mismatch.
      if (pair.code == 310 && !field.curves.empty()) {
        appendSurfaceBytes(field.curves.back().data, pair.value);
        return true;
      }
      // Any other code ends the open-ended list of items.
      return false;
    default: return false;
  }
}

void SurfaceFieldReader::feed(const GroupCodePair& pair) {
  // Skips entries until one takes the pair, and skipped entries keep their defaults. The cursor
  // only moves forward, so a skipped entry is never filled later, and pairs that arrive after the
  // last entry are discarded.
  while (cursor_ < layout_.size()) {
    if (feedEntry(pair)) return;
    advance();
  }
}

engine::SurfaceData readSurfaceData(const std::vector<GroupCodePair>& pairs, std::string_view className) {
  engine::SurfaceData data;
  data.className = std::string(className);
  const std::vector<engine::SurfaceFieldSpec>& layout = engine::surfaceFieldLayout(className);
  // One default field per layout entry, so the reader's cursor indexes data.fields and layout
  // alike.
  data.fields.assign(layout.size(), engine::SurfaceField{});
  SurfaceFieldReader reader(data, layout);
  // Pairs before the AcDbSurface marker are ignored. After it, groups 71 and 72 give u and v, and
  // the next subclass marker switches to class fields, which go to the reader.
  enum class Part { Initial, Surface, Class } part = Part::Initial;
  for (const GroupCodePair& pair : pairs) {
    // Codes 1000 and above end the read; nothing after them is fed.
    if (pair.code >= 1000) break;
    if (pair.code == 100) {
      if (pair.value == "AcDbSurface") {
        part = Part::Surface;
      } else if (part != Part::Initial) {
        part = Part::Class;
      }
      continue;
    }
    if (part == Part::Surface && pair.code == 71) data.u = toInt(pair.value);
    if (part == Part::Surface && pair.code == 72) data.v = toInt(pair.value);
    if (part == Part::Class) reader.feed(pair);
  }
  // Sizing runs after all pairs, so each item's final bit count decides its length; this may
  // throw.
  sizeBinaryItems(data);
  return data;
}

double surfaceLinetypeScale(const std::vector<GroupCodePair>& pairs) {
  double scale = 1;
  for (const GroupCodePair& pair : pairs) {
    // A 48 in a later subclass never counts, and an unparsable 48 leaves the previous value.
    if (pair.code == 100 && pair.value == "AcDbModelerGeometry") break;
    if (pair.code != 48) continue;
    if (const auto value = core::parseNumber(pair.value)) scale = *value;
  }
  return scale;
}

std::unique_ptr<engine::Entity> buildAcisKind(PendingEntity& r, bool) {
  const bool surface = isSurfaceKind(r.kind);
  std::vector<GroupCodePair> modelPairs;
  for (const GroupCodePair& pair : r.rawPairs) {
    // For a surface, only the pairs before AcDbSurface reach readAcisEntity, so no pair of the
    // surface's own subclasses is read as model text or GUID.
    if (surface && pair.code == 100 && pair.value == "AcDbSurface") break;
    modelPairs.push_back(pair);
  }
  EntityAndHandle read = readAcisEntity(modelPairs, solidKindOf(r.kind));
  if (!read.entity) return nullptr;
  // The cast holds because readAcisEntity only ever puts a Solid3DEntity in its result.
  auto& solid = static_cast<engine::Solid3DEntity&>(*read.entity);
  if (surface) {
    // Reads all raw pairs; readSurfaceData itself ignores those before AcDbSurface.
    solid.setSurfaceData(readSurfaceData(r.rawPairs, r.kind));
    // A surface lies where its model puts it: no plane of its own.
    r.linetypeScale = surfaceLinetypeScale(r.rawPairs);
    r.extrusionX = 0;
    r.extrusionY = 0;
    r.extrusionZ = 1;
  }
  // Surfaces get elevation 0; other kinds take theirs from the record.
  applyCommonProperties(solid, r, surface ? 0 : entityElevation(r.kind, r.elevation38, r.z30));
  // A handle comes back only for a 290 record without model text, so the ACDSDATA model can be
  // attached to this solid's id later.
  if (!read.handle.empty()) readState().pendingAcisEntities.emplace_back(solid.id, read.handle);
  if (r.kind == "3DSOLID") recordSolidHistories(solid.id, r.rawPairs);
  return std::move(read.entity);
}

}  // namespace torv::io::dxf
