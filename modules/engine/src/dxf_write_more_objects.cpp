/*
 * Writes the OBJECTS-section records for groups, the section manager and section settings, the
 * sun, block-reference clips, raster image definitions and annotation scales. The per-record
 * functions take handles already planned in the WriterContext and write each record's group codes.
 * The context-level functions walk the drawing, pair entities and names with those handles, and
 * call the per-record functions. Several records name their owning dictionary twice: once in an
 * ACAD_REACTORS group and once as the 330 owner. For an inverted clip, the boundary is turned into
 * one framed polygon, and both the stored and the written boundaries are kept in an XRECORD.
 */
#include "dxf_write_more_objects.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <set>

#include "dxf_write_objects.hpp"
#include "dxf_write_services.hpp"
#include "torv/engine/annotation_scale.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/drawing_records.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/file_encodings.hpp"

namespace torv::io::dxf {
namespace {

// The owner appears twice: as the only reactor inside the {ACAD_REACTORS group, and again as the
// record's own 330 owner.
void writeOwnerReactor(std::ostream& out, std::string_view owner) {
  writeString(out, 102, "{ACAD_REACTORS");
  writeString(out, 330, owner);
  writeString(out, 102, "}");
  writeString(out, 330, owner);
}

// Twice over, the twelve values of an unrotated, unscaled frame.
void writeFilterMatrices(std::ostream& out) {
  // Read as three rows of four, the values are the identity rotation with a zero translation
  // column.
  static constexpr double kFrame[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int pass = 0; pass < 2; ++pass) {
    for (const double value : kFrame) writeDouble(out, 40, value);
  }
}

// The handles are indexed as follows: h[1] is the owning SPATIAL dictionary, h[2] the filter
// itself, and h[3] its extension dictionary when the clip is inverted. The points come from
// `written`, so an inverted clip writes the framed polygon.
void writeSpatialFilter(std::ostream& out, const ClipFilterWrite& clip, const std::vector<math::Vector2>& written) {
  const std::vector<std::string>& h = clip.handles;
  writeString(out, 0, "SPATIAL_FILTER");
  writeString(out, 5, h[2]);
  if (clip.inverted) {
    writeString(out, 102, "{ACAD_XDICTIONARY");
    writeString(out, 360, h[3]);
    writeString(out, 102, "}");
  }
  writeOwnerReactor(out, h[1]);
  writeString(out, 100, "AcDbFilter");
  writeString(out, 100, "AcDbSpatialFilter");
  // The count is clamped so that the cast cannot overflow, but every point is still written below.
  writeInt(out, 70, static_cast<std::int32_t>(std::min<std::size_t>(written.size(), INT32_MAX)));
  for (const math::Vector2& point : written) {
    writeDouble(out, 10, point.x);
    writeDouble(out, 20, point.y);
  }
  // The normal is fixed at (0, 0, 1) and the origin at zero. Group 71 follows clip.enabled, and 72
  // and 73 are always 0.
  writeDouble(out, 210, 0.0);
  writeDouble(out, 220, 0.0);
  writeDouble(out, 230, 1.0);
  writeDouble(out, 11, 0.0);
  writeDouble(out, 21, 0.0);
  writeDouble(out, 31, 0.0);
  writeInt(out, 71, clip.enabled ? 1 : 0);
  writeInt(out, 72, 0);
  writeInt(out, 73, 0);
  writeFilterMatrices(out);
}

// Keeps the boundary as stored beside the one written, so that a reader can
// tell an inverted clip from the frame polygon that stands for it.
void writeInvertedClipRecord(std::ostream& out, const ClipFilterWrite& clip,
                             const std::vector<math::Vector2>& written) {
  const std::vector<std::string>& h = clip.handles;
  // The extension dictionary h[3] is owned by the filter h[2]. Its single ACAD_XREC_ROUNDTRIP
  // entry points at the XRECORD h[4].
  writeSingleEntryDictionary(out, h[3], h[2], false, "ACAD_XREC_ROUNDTRIP", h[4]);
  writeString(out, 0, "XRECORD");
  writeString(out, 5, h[4]);
  writeOwnerReactor(out, h[3]);
  writeString(out, 100, "AcDbXrecord");
  writeInt(out, 280, 1);
  // The stored boundary goes under the first marker and the polygon actually written goes under
  // the second.
  writeString(out, 102, "ACAD_INVERTEDCLIP_ROUNDTRIP");
  writeClipPoints(out, clip.boundary);
  writeString(out, 102, "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE");
  writeClipPoints(out, written);
}

// The sum of the edges' cross products, twice the signed area.
double signedAreaTwice(const std::vector<math::Vector2>& points) {
  double sum = 0;
  // The modulo wraps the last point back to the first, which closes the polygon.
  for (std::size_t i = 0; i < points.size(); ++i) sum += cross(points[i], points[(i + 1) % points.size()]);
  return sum;
}

// Returns a lowest vertex, preferring one whose predecessor is just as low, which is the end of a
// flat bottom edge. For the square (0,0), (1,0), (1,1), (0,1) it returns 1. The caller must pass a
// nonempty list, since front() is read.
std::size_t bridgeVertex(const std::vector<math::Vector2>& points) {
  double lowest = points.front().y;
  for (const math::Vector2& point : points) lowest = std::min(lowest, point.y);
  const std::size_t count = points.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (points[i].y == lowest && points[(i + count - 1) % count].y == lowest) return i;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (points[i].y == lowest) return i;
  }
  return 0;
}

// Model space, then each layout, then each block definition.
template <class Visit>
void visitObjectOwners(const engine::Drawing& d, Visit visit) {
  for (const auto& entity : d.entities()) visit(*entity);
  for (const auto& [name, layout] : d.layouts.records) {
    for (const auto& entity : layout->entities()) visit(*entity);
  }
  for (const auto& [name, block] : d.blocks.records) {
    for (const auto& entity : block->entities) visit(*entity);
  }
}

std::string writtenHandle(const WriterContext& c, const engine::Entity& entity) {
  const auto found = c.entityHandles.find(&entity);
  // Gives "0" for an entity that has no planned handle.
  return found != c.entityHandles.end() ? handleToHex(found->second) : std::string("0");
}

// Members are looked up the way handle planning gave them their reactor, so
// the GROUP and its members name each other.
std::vector<std::string> writtenMembers(const WriterContext& c, const engine::Group& group) {
  // For a repeated id, emplace keeps the first gathered entity. Members that were not gathered, or
  // that have no handle, are dropped.
  std::unordered_map<std::uint64_t, const engine::Entity*> byId;
  for (const engine::Entity* entity : c.gathered) byId.emplace(entity->id, entity);
  std::vector<std::string> members;
  for (const std::uint64_t id : group.members) {
    const auto found = byId.find(id);
    if (found == byId.end()) continue;
    const auto handle = c.entityHandles.find(found->second);
    if (handle != c.entityHandles.end()) members.push_back(handleToHex(handle->second));
  }
  return members;
}

// The union of the block's entities' boxes, empty boxes skipped.
math::Bounds2 blockExtentsOf(const engine::Drawing& d, const engine::BlockReferenceEntity& reference) {
  // Returns empty bounds when no block has the reference's name.
  math::Bounds2 extents;
  const engine::Block* block = d.blocks.findByName(reference.blockName);
  if (block == nullptr) return extents;
  for (const auto& entity : block->entities) {
    const math::Bounds2 box = entity->worldBounds();
    if (!box.isEmpty()) extents.add(box);
  }
  return extents;
}

}  // namespace

std::vector<math::Vector2> invertedClipBoundary(std::vector<math::Vector2> boundary,
                                                const math::Bounds2& blockExtents) {
  // Two points are taken as opposite corners of an axis-aligned rectangle, so (0,0) and (2,1)
  // become (0,0), (2,0), (2,1), (0,1).
  if (boundary.size() == 2) {
    const math::Vector2 a = boundary[0];
    const math::Vector2 b = boundary[1];
    boundary = {a, {b.x, a.y}, b, {a.x, b.y}};
  }
  // Fewer than three points cannot form a hole, so they come back unchanged.
  if (boundary.size() < 3) return boundary;
  // Reversing makes the signed area nonnegative, so every boundary walks the same way round.
  if (signedAreaTwice(boundary) < 0) std::reverse(boundary.begin(), boundary.end());
  // The frame covers the block extents and every boundary point, then grows on all sides by 5% of
  // its larger side. A frame 10 by 4 grows by 0.5.
  math::Bounds2 frame = blockExtents;
  for (const math::Vector2& point : boundary) frame.add(point);
  const math::Vector2 size = frame.size();
  const double margin = 0.05 * std::max(size.x, size.y);
  frame.min = frame.min - math::Vector2{margin, margin};
  frame.max = frame.max + math::Vector2{margin, margin};

  // The cut runs down from the bridge vertex. The start point sits a hair before it: back along a
  // bottom edge that runs rightward into the vertex, or otherwise shifted left by 5e-6 of the
  // edge's length, with a floor of 1e-9.
  const std::size_t n = bridgeVertex(boundary);
  const math::Vector2 vertex = boundary[n];
  const math::Vector2 previous = boundary[(n + boundary.size() - 1) % boundary.size()];
  math::Vector2 start = vertex;
  if (vertex.x > previous.x) {
    start = vertex + (previous - vertex) * 5e-6;
  } else {
    start.x -= 5e-6 * std::max(distance(vertex, previous), 1e-9);
  }
  // The boundary is cut open before vertex n. The path goes from the start point down to the
  // frame's bottom, round the frame through its bottom-left, top-left, top-right and bottom-right
  // corners, and back to below the vertex. It then continues from the vertex to the end of the
  // boundary. For the unit square with block extents inside it, the result is (0,0), (0.999995,0),
  // (0.999995,-0.05), (-0.05,-0.05), (-0.05,1.05), (1.05,1.05), (1.05,-0.05), (1,-0.05), (1,0),
  // (1,1), (0,1).
  std::vector<math::Vector2> result(boundary.begin(), boundary.begin() + static_cast<std::ptrdiff_t>(n));
  result.insert(result.end(), {start,
                               {start.x, frame.min.y},
                               {frame.min.x, frame.min.y},
                               {frame.min.x, frame.max.y},
                               {frame.max.x, frame.max.y},
                               {frame.max.x, frame.min.y},
                               {vertex.x, frame.min.y}});
  result.insert(result.end(), boundary.begin() + static_cast<std::ptrdiff_t>(n), boundary.end());
  return result;
}

void writeClipPoints(std::ostream& out, const std::vector<math::Vector2>& points) {
  for (const math::Vector2& point : points) {
    writeDouble(out, 10, point.x);
    writeDouble(out, 20, point.y);
    writeDouble(out, 30, 0.0);
  }
}

std::vector<std::string> imageDictionaryNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  std::set<std::string> used;
  for (const std::string& path : paths) {
    // For "a/x.png" then "b/x.jpg", the names are "x" and "x_2". A later path with the stem "x_2"
    // would then get "x_2_2", because every name taken so far is checked.
    std::string stem = std::filesystem::path(path).stem().string();
    if (stem.empty()) stem = "image";
    std::string name = stem;
    for (int number = 2; used.count(name) != 0; ++number) name = stem + "_" + std::to_string(number);
    used.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

std::string scaleDictionaryName(std::size_t index) {
  // Indices below 260 give a letter and a digit: 0 gives A0, 37 gives D7 and 259 gives Z9. From
  // 260 on, the name is "Z" plus index − 250, so 260 gives Z10.
  if (index >= 260) return "Z" + std::to_string(index - 250);
  return std::string(1, static_cast<char>('A' + index / 10)) + std::to_string(index % 10);
}

void writeGroupObject(std::ostream& out, const engine::Group& group, std::string_view handle,
                      std::string_view dictionary, const std::vector<std::string>& members) {
  writeString(out, 0, "GROUP");
  writeString(out, 5, handle);
  writeOwnerReactor(out, dictionary);
  writeString(out, 100, "AcDbGroup");
  writeString(out, 300, group.description);
  // A name beginning with '*' sets flag 1; any other name sets 0.
  writeInt(out, 70, group.name.starts_with('*') ? 1 : 0);
  writeInt(out, 71, group.selectable ? 1 : 0);
  for (const std::string& member : members) writeString(out, 340, member);
}

void writeSectionManagerObject(std::ostream& out, std::string_view handle, std::string_view namedObjectDictionary) {
  writeString(out, 0, "SECTION_MANAGER");
  writeString(out, 5, handle);
  writeOwnerReactor(out, namedObjectDictionary);
  writeString(out, 100, "AcDbSectionManager");
  writeInt(out, 70, 1);
}

void writeSectionSettingsObject(std::ostream& out, std::string_view handle, std::string_view sectionHandle,
                                std::int32_t settingsType) {
  writeString(out, 0, "SECTION_SETTINGS");
  writeString(out, 5, handle);
  writeString(out, 330, sectionHandle);
  writeString(out, 100, "AcDbSectionSettings");
  writeInt(out, 90, settingsType);
  writeInt(out, 91, 0);
}

void writeSunObject(std::ostream& out, const engine::Sun& sun, std::string_view handle,
                    std::string_view activeViewportHandle) {
  writeString(out, 0, "SUN");
  writeString(out, 5, handle);
  writeString(out, 330, activeViewportHandle);
  writeString(out, 100, "AcDbSun");
  writeInt(out, 90, sun.version);
  writeInt(out, 290, sun.on ? 1 : 0);
  // As for lights, the stored colorIndex is used only for a true colour with a nonnegative index.
  // Group 421 carries the low 24 bits only in that case.
  const bool trueColour = (sun.color >> 24) == 0xC2;
  writeInt(out, 63, trueColour && sun.colorIndex >= 0 ? sun.colorIndex : engine::packedColorToAci(sun.color));
  if (trueColour) writeInt(out, 421, static_cast<std::int32_t>(sun.color & 0xFFFFFFU));
  writeDoubleG17(out, 40, sun.intensity);
  writeInt(out, 291, sun.shadows ? 1 : 0);
  writeInt(out, 91, sun.julianDay);
  writeInt(out, 92, sun.milliseconds);
  writeInt(out, 292, sun.daylightSaving ? 1 : 0);
  writeInt(out, 70, sun.shadowType);
  writeInt(out, 71, sun.shadowMapSize);
  writeInt(out, 280, sun.shadowSoftness);
}

void writeClipFilterObjects(std::ostream& out, const ClipFilterWrite& clip) {
  // A plain clip needs three handles and an inverted one needs five. With fewer, nothing at all is
  // written.
  const std::size_t needed = clip.inverted ? 5 : 3;
  if (clip.handles.size() < needed) return;
  const std::vector<math::Vector2> written =
      clip.inverted ? invertedClipBoundary(clip.boundary, clip.blockExtents) : clip.boundary;
  const std::vector<std::string>& h = clip.handles;
  // The ACAD_FILTER dictionary h[0] is owned by the block reference, and the SPATIAL dictionary
  // h[1] is owned by h[0]. Both must come before the filter h[2] that they point to.
  writeSingleEntryDictionary(out, h[0], clip.referenceHandle, false, "ACAD_FILTER", h[1]);
  writeSingleEntryDictionary(out, h[1], h[0], true, "SPATIAL", h[2]);
  writeSpatialFilter(out, clip, written);
  if (clip.inverted) writeInvertedClipRecord(out, clip, written);
}

void writeImageDefinitionObject(std::ostream& out, std::string_view handle, std::string_view dictionary,
                                const std::vector<std::string>& reactors, std::string_view path,
                                std::int32_t pixelWidth, std::int32_t pixelHeight) {
  writeString(out, 0, "IMAGEDEF");
  writeString(out, 5, handle);
  writeString(out, 102, "{ACAD_REACTORS");
  writeString(out, 330, dictionary);
  for (const std::string& reactor : reactors) writeString(out, 330, reactor);
  writeString(out, 102, "}");
  writeString(out, 330, dictionary);
  writeString(out, 100, "AcDbRasterImageDef");
  writeInt(out, 90, 0);
  writeString(out, 1, path);
  writeDouble(out, 10, pixelWidth);
  writeDouble(out, 20, pixelHeight);
  writeDouble(out, 11, 1.0);
  writeDouble(out, 21, 1.0);
  writeInt(out, 280, 1);
  writeInt(out, 281, 0);
}

void writeImageReactorObject(std::ostream& out, std::string_view handle, std::string_view imageHandle) {
  writeString(out, 0, "IMAGEDEF_REACTOR");
  writeString(out, 5, handle);
  writeString(out, 330, imageHandle);
  writeString(out, 100, "AcDbRasterImageDefReactor");
  writeInt(out, 90, 2);
  writeString(out, 330, imageHandle);
}

void writeScaleObject(std::ostream& out, const engine::AnnotationScale& scale, std::string_view handle,
                      std::string_view dictionary) {
  writeString(out, 0, "SCALE");
  writeString(out, 5, handle);
  writeOwnerReactor(out, dictionary);
  writeString(out, 100, "AcDbScale");
  writeInt(out, 70, 0);
  writeString(out, 300, scale.name);
  writeDouble(out, 140, scale.paperUnits);
  writeDouble(out, 141, scale.drawingUnits);
  // Group 290 is 1 only for a scale named exactly "1:1".
  writeInt(out, 290, scale.name == "1:1" ? 1 : 0);
}

void writeGroupObjects(std::ostream& out, const WriterContext& context) {
  writeDictionary(out, context.groupDictionary, context.namedObjectDictionary, context.groupHandles);
  for (const auto& [name, handle] : context.groupHandles) {
    const engine::Group* group = context.drawing.groups.find(name);
    if (group == nullptr) continue;
    writeGroupObject(out, *group, handle, context.groupDictionary, writtenMembers(context, *group));
  }
}

void writeSunObject(std::ostream& out, const WriterContext& context) {
  // Nothing is written when the drawing has no sun or no sun handle was planned.
  if (!context.drawing.sun || context.sunHandle.empty()) return;
  writeSunObject(out, *context.drawing.sun, context.sunHandle, context.activeViewportHandle);
}

void writeClipObjects(std::ostream& out, const WriterContext& context) {
  visitObjectOwners(context.drawing, [&](const engine::Entity& entity) {
    const auto handles = context.clipHandles.find(&entity);
    const auto dictionary = context.extensionDictionaries.find(&entity);
    // Only entities that have both planned clip handles and an extension dictionary are written.
    if (handles == context.clipHandles.end() || dictionary == context.extensionDictionaries.end()) return;
    const auto& reference = static_cast<const engine::BlockReferenceEntity&>(entity);
    ClipFilterWrite clip;
    clip.referenceHandle = writtenHandle(context, entity);
    // The extension dictionary goes first, followed by the planned handles. This produces the h[0]
    // to h[4] order that writeClipFilterObjects and its helpers index.
    clip.handles.push_back(dictionary->second);
    clip.handles.insert(clip.handles.end(), handles->second.begin(), handles->second.end());
    clip.boundary = reference.clipBoundary;
    clip.inverted = reference.clipInverted;
    clip.enabled = reference.clipEnabled;
    // Block extents are gathered only when the clip is inverted, since only then is the frame
    // built from them.
    if (clip.inverted) clip.blockExtents = blockExtentsOf(context.drawing, reference);
    writeClipFilterObjects(out, clip);
  });
}

void writeImageObjects(std::ostream& out, const WriterContext& context) {
  std::vector<const engine::ImageEntity*> images;
  visitObjectOwners(context.drawing, [&](const engine::Entity& entity) {
    if (entity.type() == engine::EntityType::Image && context.imageReactorHandles.contains(&entity)) {
      images.push_back(static_cast<const engine::ImageEntity*>(&entity));
    }
  });
  // Paths and names stay index-aligned, so names[i] belongs to paths[i]. The dictionary is written
  // before the definitions it lists.
  std::vector<std::string> paths;  // the map keeps them in byte order
  for (const auto& [path, handle] : context.imageDefinitionHandles) paths.push_back(path);
  const std::vector<std::string> names = imageDictionaryNames(paths);
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t i = 0; i < paths.size(); ++i) entries.emplace_back(names[i], context.imageDefinitionHandles.at(paths[i]));
  writeDictionary(out, context.imageDictionary, context.namedObjectDictionary, entries);
  for (const std::string& path : paths) {
    std::vector<std::string> reactors;
    const engine::ImageEntity* last = nullptr;
    // Each definition lists the reactors of every image using its path. Its pixel size comes from
    // the last such image, or from a default ImagePixelCount when no image uses the path.
    for (const engine::ImageEntity* image : images) {
      if (image->filePath != path) continue;
      reactors.push_back(context.imageReactorHandles.at(image));
      last = image;
    }
    const ImagePixelCount size = last != nullptr ? imagePixelSize(*last) : ImagePixelCount{};
    writeImageDefinitionObject(out, context.imageDefinitionHandles.at(path), context.imageDictionary, reactors, path,
                               size.width, size.height);
  }
  for (const engine::ImageEntity* image : images) {
    // Each reactor's 330 owner and image reference is the image entity's written handle.
    writeImageReactorObject(out, context.imageReactorHandles.at(image), writtenHandle(context, *image));
  }
}

void writeSectionSettingsObjects(std::ostream& out, const WriterContext& context) {
  for (const auto& entry : context.sectionSettings) {
    writeSectionSettingsObject(out, entry.settingsHandle, entry.sectionHandle, entry.settingsType);
  }
}

void writeScaleObjects(std::ostream& out, const WriterContext& context, std::string_view dictionary,
                       const std::vector<std::string>& handles) {
  const engine::AnnotationScaleList& scales = context.drawing.annotationScales;
  // Only the shorter of the scale list and the handle list is used, so any surplus on either side
  // is skipped.
  const std::size_t count = std::min(scales.size(), handles.size());
  DictionaryEntries entries;
  for (std::size_t i = 0; i < count; ++i) entries.emplace_back(scaleDictionaryName(i), handles[i]);
  writeDictionary(out, dictionary, context.namedObjectDictionary, entries);
  for (std::size_t i = 0; i < count; ++i) writeScaleObject(out, scales[i], handles[i], dictionary);
}

}  // namespace torv::io::dxf
