/*
 * Decodes view and UCS table records from the object stream at an offset. Each runs decodeObject
 * with its own object type and a callback that reads the entry header and then the record's fields
 * in stream order. The handle list that decodeObject returns is where a view's base UCS is found.
 * A failed decode returns a default record whose ok is false.
 */
#include "torv/dwg/view_records.hpp"

#include <optional>
#include <utility>

#include "decode_fields.hpp"
#include "torv/dwg/color_values.hpp"
#include "torv/dwg/object_frame.hpp"

namespace kdraw::dwg {
namespace {

using detail::kDegreesPerRadian;

constexpr std::uint32_t kViewType = 61;
constexpr std::uint32_t kUcsType = 63;
// The base UCS follows the owner, reactors and extension dictionary, the
// external-reference block and, from R2007, the background, visual style
// and sun.
constexpr std::uint64_t kBaseUcsAfterLinks = 2;
constexpr std::uint64_t kBaseUcsAfterLinksR2007 = 5;

// The entry header; false when the object is unnamed or, from R2007, has no
// string stream.
bool readViewEntry(ObjectCursors& c, TableEntryHeader& header) {
  header = c.readEntryHeader();
  return header.ok;
}

void readViewGeometry(BitReader& d, DecodedView& view) {
  view.height = d.readBitDouble();
  view.width = d.readBitDouble();
  view.center.x = d.readRawDouble();
  view.center.y = d.readRawDouble();
  view.target = d.read3BitDouble();
  view.direction = d.read3BitDouble();
  // Twist is stored in radians and kept in degrees.
  view.twist = d.readBitDouble() * kDegreesPerRadian;
  view.lensLength = d.readBitDouble();
  view.frontClip = d.readBitDouble();
  view.backClip = d.readBitDouble();
  const std::int32_t perspective = d.readBit();
  const std::int32_t frontClipping = d.readBit();
  const std::int32_t backClipping = d.readBit();
  // Stored inverted: a clear bit means the front clip is not at the eye.
  const std::int32_t frontAtEye = d.readBit();
  // Same bit layout as activeViewportFromValues: perspective 1, front clipping 2, back clipping 4,
  // and 16 for a clear front-at-eye bit.
  view.viewMode = perspective * 1 + frontClipping * 2 + backClipping * 4 + (frontAtEye == 0 ? 16 : 0);
  view.renderMode = d.readRawChar();
}

void readViewUcs(BitReader& d, DecodedView& view) {
  view.hasUcs = d.readBit() != 0;
  // Without the UCS bit the UCS fields are absent from the stream and keep their defaults.
  if (!view.hasUcs) return;
  view.ucsOrigin = d.read3BitDouble();
  view.ucsXAxis = d.read3BitDouble();
  view.ucsYAxis = d.read3BitDouble();
  view.ucsElevation = d.readBitDouble();
  view.ucsOrthoViewType = static_cast<std::int16_t>(d.readBitShort());
}

// Counts the reactor handles, taking a negative count as none, plus one for an extension
// dictionary when one is present.
std::uint64_t viewLinkCount(const TableEntryHeader& header) {
  return static_cast<std::uint64_t>(header.reactorCount > 0 ? header.reactorCount : 0) +
         (header.xdictionaryMissing ? 0 : 1);
}

}  // namespace

DecodedUcs decodeUcs(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset, DwgVersion version) {
  DecodedUcs ucs;
  TableEntryHeader header;
  const auto refs = decodeObject({buffer, size, offset, version, nullptr}, {kUcsType, {}, true}, [&](ObjectCursors& c) {
    if (!readViewEntry(c, header)) return false;
    BitReader& d = c.data;
    ucs.origin = d.read3BitDouble();
    ucs.xAxis = d.read3BitDouble();
    ucs.yAxis = d.read3BitDouble();
    ucs.elevation = d.readBitDouble();
    ucs.orthoViewType = static_cast<std::int16_t>(d.readBitShort());
    d.readBitShort();  // orthographic type
    return true;
  });
  // Header fields are copied only once decodeObject has succeeded.
  if (!refs) return DecodedUcs{};
  ucs.handle = header.handle;
  ucs.name = std::move(header.name);
  ucs.eed = std::move(header.eed);
  ucs.ok = true;
  return ucs;
}

DecodedView decodeView(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset, DwgVersion version) {
  DecodedView view;
  TableEntryHeader header;
  const bool r2007Plus = version >= DwgVersion::R2007;
  const auto refs = decodeObject({buffer, size, offset, version, nullptr}, {kViewType, {}, true}, [&](ObjectCursors& c) {
    if (!readViewEntry(c, header)) return false;
    BitReader& d = c.data;
    readViewGeometry(d, view);
    // These R2007 lighting fields are read only to move the cursor past them.
    if (r2007Plus) {
      d.readBit();          // default lights
      d.readRawChar();      // default lighting type
      d.readBitDouble();    // brightness
      d.readBitDouble();    // contrast
      (void)readColor(d, c.texts());  // ambient colour
    }
    view.isPaperSpace = d.readBit() != 0;
    readViewUcs(d, view);
    if (r2007Plus) view.cameraPlottable = d.readBit() != 0;
    return true;
  });
  if (!refs) return DecodedView{};
  if (view.hasUcs) {
    // One reactor and an extension dictionary in a pre-R2007 file put the base UCS at index 1 + 1
    // + 2 = 4. A shorter handle list leaves baseUcsHandle unset.
    const std::uint64_t at = viewLinkCount(header) + (r2007Plus ? kBaseUcsAfterLinksR2007 : kBaseUcsAfterLinks);
    if (at < refs->size()) view.baseUcsHandle = (*refs)[at].value;
  }
  view.handle = header.handle;
  view.name = std::move(header.name);
  view.eed = std::move(header.eed);
  view.ok = true;
  return view;
}

}  // namespace kdraw::dwg
