#include <algorithm>

#include "acis_writer.hpp"

// Colours and the no-merge mark as attribute records: after the type name
// and "$-1 -1" come the next attribute, the previous one and the owner, so
// one owner's attributes form a doubly linked chain its first field names.
namespace torv::geom::acis::detail {

std::int32_t Writer::colourAttributes(const SubshapeColor& tag, std::int32_t owner, std::int32_t previous) {
  // The index is a palette number; anything outside the palette reads as 7.
  const auto index = static_cast<std::int32_t>(tag.colorIndex);
  const std::int32_t written = index >= 1 && index <= 255 ? index : 7;
  if (!tag.rgb) {
    return append("color-adesk-attrib $-1 -1 $-1 " + pointerTo(previous) + " " + pointerTo(owner) + " " +
                  std::to_string(written) + " #");
  }
  const std::int32_t trueColour = newRecord();
  const std::int32_t colour = newRecord();
  // The marker byte 0xC2 above the RGB makes the word negative as ACIS reads it.
  const auto value = static_cast<std::int32_t>(0xC2000000u | (*tag.rgb & 0xFFFFFFu));
  fill(trueColour, "truecolor-adesk-attrib $-1 -1 " + pointerTo(colour) + " " + pointerTo(previous) + " " +
                       pointerTo(owner) + " " + std::to_string(value) + " #");
  fill(colour, "color-adesk-attrib $-1 -1 $-1 " + pointerTo(trueColour) + " " + pointerTo(owner) + " " +
                   std::to_string(written) + " #");
  return trueColour;
}

std::int32_t Writer::faceColour(const TopoDS_Face& face, std::int32_t owner) {
  if (faceTags.empty()) return -1;
  const int i = faceIndex.FindIndex(face) - 1;
  if (i < 0 || static_cast<std::size_t>(i) >= faceTags.size() || !faceTags[static_cast<std::size_t>(i)]) return -1;
  return colourAttributes(*faceTags[static_cast<std::size_t>(i)], owner, -1);
}

std::int32_t Writer::edgeAttributes(const TopoDS_Edge& edge, std::int32_t owner) {
  if (edgeTags.empty() && noMergeEdges.empty()) return -1;
  const int i = edgeIndex.FindIndex(edge) - 1;
  if (i < 0) return -1;
  const SubshapeColor* colour = nullptr;
  if (static_cast<std::size_t>(i) < edgeTags.size() && edgeTags[static_cast<std::size_t>(i)])
    colour = &*edgeTags[static_cast<std::size_t>(i)];
  if (!std::binary_search(noMergeEdges.begin(), noMergeEdges.end(), i))
    return colour == nullptr ? -1 : colourAttributes(*colour, owner, -1);
  const std::int32_t mark = newRecord();
  const std::int32_t first = colour == nullptr ? -1 : colourAttributes(*colour, owner, mark);
  fill(mark, "no_merge_attribute-st-attrib $-1 -1 " + pointerTo(first) + " $-1 " + pointerTo(owner) + " #");
  return mark;
}

}  // namespace torv::geom::acis::detail
