/*
 * Turns the group-code pairs of DXF image, multiline, section and light records into engine
 * entities. The read functions walk a record's raw pairs by group code, either into local values
 * or straight into the entity. buildMLine works from an MLineValues that the entity reader has
 * already filled. The build*Kind functions are the entity builder's entry points. Each one calls
 * its reader and applies the common properties. When a record names another object by handle, it
 * also appends an (entity id, handle) pair to a pending list in the shared read state, to be
 * resolved after reading.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "dxf_images_mlines.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/image.hpp"

namespace torv::io::dxf {
namespace {

// Degrees-to-radians factor; readLight converts the group 50 and 51 angles with it before storing
// them.
constexpr double kImageDegreesToRadians = 0.017453292519943295;

// The leading decimal integer in 64 bits; 0 when there is none or it does
// not fit.
std::int64_t toInt64(std::string_view text) noexcept {
  // Leading spaces and tabs are skipped. If the text is blank, the result is 0.
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return 0;
  // std::from_chars accepts a minus sign but not a plus sign, so the plus is stepped over by hand:
  // "  +42x" reads as 42.
  if (text[start] == '+') ++start;
  std::int64_t value = 0;
  // Digits past the number are ignored. A value that overflows 64 bits reports
  // result_out_of_range, and that also yields 0.
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  return error == std::errc() ? value : 0;
}

// Defaults stand in for absent groups: unit u and v, pixel size 1, clip type 1. Brightness,
// contrast and fade use -1 for "not given", which readImage tests with >= 0.
struct ImageValues {
  math::Vector2 insertion;
  math::Vector2 u{1, 0};
  math::Vector2 v{0, 1};
  double pixelWidth = 1;
  double pixelHeight = 1;
  std::int32_t clipType = 1;
  std::int32_t clipping = 0;
  std::int32_t brightness = -1;
  std::int32_t contrast = -1;
  std::int32_t fade = -1;
  std::int32_t displayFlags = 0;
  bool hasDisplayFlags = false;
  std::string name;
  std::string handle;
  // Holds the x of the latest group 14 until a group 24 pairs it into a clip vertex.
  double clipX = 0;
  std::vector<math::Vector2> clipVertices;
};

// A repeated group overwrites the earlier value, except group 24, which appends a vertex. A 24
// with no 14 before it reuses the previous x, or 0.
ImageValues collectImage(const std::vector<GroupCodePair>& pairs) {
  ImageValues iv;
  for (const GroupCodePair& pair : pairs) {
    const std::string& value = pair.value;
    switch (pair.code) {
      case 1: iv.name = value; break;
      case 10: iv.insertion.x = toReal(value); break;
      case 20: iv.insertion.y = toReal(value); break;
      case 11: iv.u.x = toReal(value); break;
      case 21: iv.u.y = toReal(value); break;
      case 12: iv.v.x = toReal(value); break;
      case 22: iv.v.y = toReal(value); break;
      case 13: iv.pixelWidth = toReal(value); break;
      case 23: iv.pixelHeight = toReal(value); break;
      case 14: iv.clipX = toReal(value); break;
      case 24: iv.clipVertices.push_back({iv.clipX, toReal(value)}); break;
      case 70:
        iv.displayFlags = toInt(value);
        iv.hasDisplayFlags = true;
        break;
      case 71: iv.clipType = toInt(value); break;
      case 280: iv.clipping = toInt(value); break;
      case 281: iv.brightness = toInt(value); break;
      case 282: iv.contrast = toInt(value); break;
      case 283: iv.fade = toInt(value); break;
      case 340: iv.handle = value; break;
      default: break;
    }
  }
  return iv;
}

// A per-axis box test, not a Euclidean distance.
bool nearPoint(math::Vector2 a, math::Vector2 b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// The clip vertices, in pixels, as a boundary in drawing coordinates.
void applyImageClip(engine::ImageEntity& image, const ImageValues& iv) {
  // Copied because the list may be trimmed below.
  std::vector<math::Vector2> vertices = iv.clipVertices;
  if (vertices.size() < 2) return;
  // The two corners lie on the image's outer pixel edges. For a 640 by 480 image these are (-0.5,
  // -0.5) and (639.5, 479.5).
  const bool wholeImage = vertices.size() == 2 && nearPoint(vertices[0], {-0.5, -0.5}, 1e-6) &&
                          nearPoint(vertices[1], {iv.pixelWidth - 0.5, iv.pixelHeight - 0.5}, 1e-6);
  const bool clipFlag = (iv.displayFlags & 4) != 0 || iv.clipping != 0;
  // An unclipped full-image rectangle records nothing. Any other boundary is stored, even when
  // clipping is off.
  if (!clipFlag && wholeImage) return;
  // A closed polygon that repeats its first point loses the copy. This applies only from four
  // vertices up, so a two-corner rectangle is never cut.
  if (vertices.size() >= 4 && nearPoint(vertices.front(), vertices.back(), 1e-9)) vertices.pop_back();
  // Clip type 1 is treated as a rectangle: only its first two corners are kept.
  if (iv.clipType == 1 && vertices.size() >= 3) vertices.resize(2);
  std::vector<math::Vector2> boundary;
  boundary.reserve(vertices.size());
  for (const math::Vector2& p : vertices) {
    // Pixel to drawing coordinates. Rows are flipped so that up counts from the bottom edge. With
    // pixelHeight 480, the point (-0.5, -0.5) gives along 0 and up 480, that is insertion + 480·v.
    const double along = p.x + 0.5;
    const double up = iv.pixelHeight - p.y - 0.5;
    boundary.push_back({iv.insertion.x + iv.u.x * along + iv.v.x * up, iv.insertion.y + iv.u.y * along + iv.v.y * up});
  }
  image.setClipBoundary(std::move(boundary));
  // Set after the boundary, so an unflagged boundary that is not the whole image is kept but
  // disabled.
  image.clipEnabled = clipFlag;
}

}  // namespace

// A true colour keeps only its low 24 bits; for example, 0x123456 gives 0xC2123456. Indices 256, 0
// and 257 each map to a fixed value. Any other index adds its low 8 bits to a base: 7 gives
// 0xC3000007 and 300 gives 0xC300002C.
std::uint32_t packedColour(std::int32_t trueColour, std::int32_t index) noexcept {
  if (trueColour >= 0) return 0xC2000000u | (static_cast<std::uint32_t>(trueColour) & 0xFFFFFFu);
  if (index == 256) return 0xC0000000u;
  if (index == 0) return 0xC1000000u;
  if (index == 257) return 0xC8000000u;
  return 0xC3000000u + (static_cast<std::uint32_t>(index) & 255u);
}

EntityAndHandle readImage(const std::vector<GroupCodePair>& pairs) {
  ImageValues iv = collectImage(pairs);
  // Without a definition handle, |u| and |v| are the full width and height. With one, they are per
  // pixel and are multiplied by the pixel counts below.
  double width = std::hypot(iv.u.x, iv.u.y);
  double height = std::hypot(iv.v.x, iv.v.y);
  const bool linked = !iv.handle.empty();
  if (linked) {
    // The pixel counts are floored at 1e-9 so that the size cannot collapse to zero or go
    // negative.
    iv.pixelWidth = std::max(iv.pixelWidth, 1e-9);
    iv.pixelHeight = std::max(iv.pixelHeight, 1e-9);
    width *= iv.pixelWidth;
    height *= iv.pixelHeight;
  }
  // Not `> 0` negated: a NaN size becomes 1 as well.
  if (!(width > 0)) width = 1;
  if (!(height > 0)) height = 1;
  auto image = std::make_unique<engine::ImageEntity>(iv.name, iv.insertion, width, height);
  // Rotation comes from u alone; the direction of v is not used.
  image->rotation = std::atan2(iv.u.y, iv.u.x);
  // Brightness, contrast and fade are capped at 100 and left at the entity's default when the
  // group is absent.
  if (iv.brightness >= 0) image->brightness = std::min(iv.brightness, 100);
  if (iv.contrast >= 0) image->contrast = std::min(iv.contrast, 100);
  if (iv.fade >= 0) image->fade = std::min(iv.fade, 100);
  EntityAndHandle result;
  if (linked) {
    result.handle = iv.handle;
    // For a linked image, bit 8 of group 70 is the transparency flag.
    image->imageTransparency = (iv.displayFlags & 8) != 0;
    // Pixel counts reach the entity only when one of them exceeds 1.
    if (iv.pixelWidth > 1 || iv.pixelHeight > 1) {
      image->pixelWidth = iv.pixelWidth;
      image->pixelHeight = iv.pixelHeight;
    }
    applyImageClip(*image, iv);
  } else if (iv.hasDisplayFlags && iv.displayFlags != 0) {
    image->showFrame = (iv.displayFlags & 1) != 0;
    image->imageTransparency = (iv.displayFlags & 2) != 0;
  }
  result.entity = std::move(image);
  return result;
}

// Fewer than 3 elements becomes 2, and a scale that is not positive becomes 20. ownStyle covers an
// empty style name, "standard" in any letter case, or the TORV_MLINE_ prefix.
std::unique_ptr<engine::MLineEntity> buildMLine(const MLineValues& values) {
  if (values.vertices.size() < 2) return nullptr;
  std::int32_t elements = values.elementCount < 3 ? 2 : values.elementCount;
  std::int32_t justification = std::clamp(values.justification, 0, 2);
  double scale = values.scale > 0 ? values.scale : 20;
  const std::string& style = values.styleName;
  const bool ownStyle = style.empty() ||
                        (style.size() == 8 && std::equal(style.begin(), style.end(), "standard", [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) == b;
                         })) ||
                        (style.size() > 10 && style.rfind("TORV_MLINE_", 0) == 0);
  // Without group 74, justification is mirrored: 0 and 2 swap and 1 stays.
  if (!values.has74) {
    justification = 2 - justification;
  } else if (!ownStyle && values.elementParameters.size() >= 2) {
    const math::Vector2 normal{-values.firstDirection.y, values.firstDirection.x};
    const double along = normal.x * values.firstMiter.x + normal.y * values.firstMiter.y;
    const auto [low, high] = std::minmax_element(values.elementParameters.begin(), values.elementParameters.end());
    const double a = along * *low;
    const double b = along * *high;
    const double smallest = std::min(a, b);
    const double largest = std::max(a, b);
    // The element count follows the number of offsets, even when the spread is too small to change
    // scale or justification.
    elements = static_cast<std::int32_t>(values.elementParameters.size());
    const double spread = largest - smallest;
    if (spread > 1e-12) {
      scale = spread;
      const double tolerance = std::max(spread, 1.0) * 1e-6;
      justification = tolerance > std::fabs(largest) ? 0 : (tolerance > std::fabs(smallest) ? 2 : 1);
    }
  }
  auto mline = std::make_unique<engine::MLineEntity>(values.vertices, scale, elements);
  // Clamped again because justification from an earlier step may still be out of range here.
  mline->justification = static_cast<std::uint8_t>(std::clamp(justification, 0, 2));
  // Bit 2 of group 71 closes the multiline.
  mline->closed = (values.flags & 2) != 0;
  return mline;
}

std::unique_ptr<engine::SectionEntity> readSectionObject(const std::vector<GroupCodePair>& pairs,
                                                         std::string& settingsHandle) {
  auto section = std::make_unique<engine::SectionEntity>();
  // Only pairs after a 100 "AcDbSection" marker count. Any later marker ends the part.
  bool inside = false;
  math::Vector3 vertical{0, 0, 1};
  double top = 0;
  double bottom = 0;
  std::int32_t colourIndex = -1;
  std::int64_t trueColour = -1;
  // Groups 11 and 12 choose the target list and store x; 21 or 22 sets y; 31 or 32 pushes the
  // point into the list last chosen. A z group before any 11 or 12 is dropped.
  std::vector<math::Vector3>* list = nullptr;
  double x = 0;
  double y = 0;
  for (const GroupCodePair& pair : pairs) {
    if (pair.code == 100) {
      inside = pair.value == "AcDbSection";
      continue;
    }
    if (!inside) continue;
    const std::string& v = pair.value;
    switch (pair.code) {
      case 1: section->name = v; break;
      case 10: vertical.x = toReal(v); break;
      case 20: vertical.y = toReal(v); break;
      case 30: vertical.z = toReal(v); break;
      case 40: top = toReal(v); break;
      case 41: bottom = toReal(v); break;
      case 62: colourIndex = toInt(v); break;
      case 420: trueColour = toInt64(v); break;
      case 70: section->sectionTransparency = toInt(v); break;
      case 90: section->state = toInt(v); break;
      case 91: section->flags = toInt(v); break;
      case 11:
      case 12:
        list = pair.code == 11 ? &section->vertices : &section->backLine;
        x = toReal(v);
        break;
      case 21:
      case 22: y = toReal(v); break;
      case 31:
      case 32:
        if (list != nullptr) list->push_back({x, y, toReal(v)});
        break;
      case 360: settingsHandle = v; break;
      default: break;
    }
  }
  section->vertical = vertical;
  section->topHeight = top;
  section->bottomHeight = bottom;
  // The true colour is masked to 24 bits and wins over the index. With neither present,
  // indicatorColor keeps its default.
  if (trueColour >= 0) {
    section->indicatorColor = packedColour(static_cast<std::int32_t>(trueColour & 0xFFFFFF), colourIndex);
  } else if (colourIndex >= 0) {
    section->indicatorColor = packedColour(-1, colourIndex);
  }
  return section;
}

std::unique_ptr<engine::LightEntity> readLight(const std::vector<GroupCodePair>& pairs, std::string& dictionaryHandle) {
  auto light = std::make_unique<engine::LightEntity>();
  // Outside the AcDbLight part, a 102 group opens or closes the extension-dictionary bracket. A
  // 360 inside that bracket gives the dictionary handle.
  bool inside = false;
  bool capture = false;
  std::int32_t colourIndex = -1;
  bool hasIndex = false;
  std::int64_t trueColour = -1;
  // Default cone angles in degrees; both are converted to radians after the loop.
  double hotspot = 45;
  double falloff = 50;
  for (const GroupCodePair& pair : pairs) {
    const std::string& v = pair.value;
    if (pair.code == 100) {
      inside = v == "AcDbLight";
      continue;
    }
    if (!inside) {
      if (pair.code == 102) capture = v == "{ACAD_XDICTIONARY";
      if (pair.code == 360 && capture) dictionaryHandle = v;
      continue;
    }
    switch (pair.code) {
      case 1: light->name = v; break;
      case 10: light->position.x = toReal(v); break;
      case 20: light->position.y = toReal(v); break;
      case 30: light->position.z = toReal(v); break;
      case 11: light->target.x = toReal(v); break;
      case 21: light->target.y = toReal(v); break;
      case 31: light->target.z = toReal(v); break;
      case 40: light->intensity = toReal(v); break;
      case 41: light->limitStart = toReal(v); break;
      case 42: light->limitEnd = toReal(v); break;
      case 50: hotspot = toReal(v); break;
      case 51: falloff = toReal(v); break;
      case 63:
        colourIndex = toInt(v);
        hasIndex = true;
        break;
      case 421: trueColour = toInt64(v); break;
      // The light type is clamped to 1 through 3.
      case 70: light->lightType = std::clamp(toInt(v), 1, 3); break;
      case 72: light->attenuation = toInt(v); break;
      case 73: light->shadowType = toInt(v); break;
      case 90: light->version = toInt(v); break;
      case 91: light->shadowMapSize = toInt(v); break;
      case 280: light->shadowSoftness = toInt(v); break;
      case 290: light->on = toInt(v) != 0; break;
      case 291: light->plotGlyph = toInt(v) != 0; break;
      case 292: light->useLimits = toInt(v) != 0; break;
      case 293: light->castShadows = toInt(v) != 0; break;
      default: break;
    }
  }
  light->hotspot = hotspot * kImageDegreesToRadians;
  light->falloff = falloff * kImageDegreesToRadians;
  // A light colour is set only from a true colour or a non-negative index. lightAci is -1 when
  // group 63 never appeared.
  if (trueColour >= 0 || (hasIndex && colourIndex >= 0)) {
    light->lightColor = packedColour(trueColour >= 0 ? static_cast<std::int32_t>(trueColour & 0xFFFFFF) : -1,
                                     colourIndex);
    light->lightAci = hasIndex ? colourIndex : -1;
  }
  return light;
}

std::unique_ptr<engine::Entity> buildImageKind(PendingEntity& r, bool) {
  EntityAndHandle read = readImage(r.rawPairs);
  applyCommonProperties(*read.entity, r, entityElevation(r.kind, r.elevation38, r.z30));
  // The (entity id, definition handle) pair is queued so the image definition can be matched once
  // all objects are read.
  if (!read.handle.empty()) readState().pendingImageDefinitions.emplace_back(read.entity->id, read.handle);
  return std::move(read.entity);
}

std::unique_ptr<engine::Entity> buildMLineKind(PendingEntity& r, bool) {
  MLineValues values;
  values.vertices = r.mlineVertices;
  // The last vertex still waiting in x11/y21 is appended unless the reader marked it as already
  // taken.
  if (!r.noPendingVertex) values.vertices.push_back({r.x11, r.y21});
  values.scale = r.real40;
  values.elementCount = r.mlineInt73;
  values.justification = r.mlineInt70;
  values.flags = r.mlineInt71;
  values.styleName = r.name2;
  values.has74 = r.mlineHas74;
  values.firstDirection = r.mlineFirstDirection;
  values.firstMiter = r.mlineFirstMiter;
  values.elementParameters = r.mlineOffsets;
  std::unique_ptr<engine::MLineEntity> mline = buildMLine(values);
  // Null with fewer than two vertices; common properties are applied only to a built entity.
  if (mline) applyCommonProperties(*mline, r, entityElevation(r.kind, r.elevation38, r.z30));
  return mline;
}

std::unique_ptr<engine::Entity> buildSectionKind(PendingEntity& r, bool) {
  std::string settings;
  std::unique_ptr<engine::SectionEntity> section = readSectionObject(r.rawPairs, settings);
  applyCommonProperties(*section, r, 0);
  // The settings handle from group 360 is queued against the entity id for later resolution.
  if (!settings.empty()) readState().pendingSectionSettings.emplace_back(section->id, settings);
  return section;
}

std::unique_ptr<engine::Entity> buildLightKind(PendingEntity& r, bool) {
  std::string dictionary;
  std::unique_ptr<engine::LightEntity> light = readLight(r.rawPairs, dictionary);
  applyCommonProperties(*light, r, 0);
  // The extension dictionary handle is queued against the light's id.
  if (!dictionary.empty()) readState().pendingLightDictionaries.emplace_back(light->id, dictionary);
  return light;
}

}  // namespace torv::io::dxf
