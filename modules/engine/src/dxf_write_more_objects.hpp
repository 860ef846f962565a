#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "dxf_writer_context.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
struct AnnotationScale;
struct Group;
struct Sun;
}  // namespace torv::engine

// The objects of the OBJECTS section after the tables': groups, section
// objects, the sun, block clips, image definitions and annotation scales.
namespace torv::io::dxf {

// An inverted clip keeps what lies outside its boundary; the filter is
// written as one polygon that runs round a frame about the block and enters
// the hole through a hair-thin cut below its lowest edge.
[[nodiscard]] std::vector<math::Vector2> invertedClipBoundary(std::vector<math::Vector2> boundary,
                                                              const math::Bounds2& blockExtents);
// Per point 10 x, 20 y, 30 0.0.
void writeClipPoints(std::ostream& out, const std::vector<math::Vector2>& points);

// One name per path, the paths given in byte order: the file stem, "image"
// when that is empty, numbered "_2", "_3", ... when already taken.
[[nodiscard]] std::vector<std::string> imageDictionaryNames(const std::vector<std::string>& paths);
// A0 ... Z9 for the first 260, then Z10, Z11, ...
[[nodiscard]] std::string scaleDictionaryName(std::size_t index);

void writeGroupObject(std::ostream& out, const engine::Group& group, std::string_view handle,
                      std::string_view dictionary, const std::vector<std::string>& members);
void writeSectionManagerObject(std::ostream& out, std::string_view handle, std::string_view namedObjectDictionary);
void writeSectionSettingsObject(std::ostream& out, std::string_view handle, std::string_view sectionHandle,
                                std::int32_t settingsType);
void writeSunObject(std::ostream& out, const engine::Sun& sun, std::string_view handle,
                    std::string_view activeViewportHandle);

// One clipped block reference's filter records.
struct ClipFilterWrite {
  std::string referenceHandle;  // "0" when the reference has none
  // Its ACAD_FILTER dictionary, SPATIAL dictionary and SPATIAL_FILTER, and
  // for an inverted clip the filter's extension dictionary and its record.
  std::vector<std::string> handles;
  std::vector<math::Vector2> boundary;  // as stored
  bool inverted = false;
  bool enabled = true;
  math::Bounds2 blockExtents;  // of the referenced block's entities
};
void writeClipFilterObjects(std::ostream& out, const ClipFilterWrite& clip);

// `reactors` are the IMAGEDEF_REACTOR handles of the images using the path.
void writeImageDefinitionObject(std::ostream& out, std::string_view handle, std::string_view dictionary,
                                const std::vector<std::string>& reactors, std::string_view path,
                                std::int32_t pixelWidth, std::int32_t pixelHeight);
void writeImageReactorObject(std::ostream& out, std::string_view handle, std::string_view imageHandle);
void writeScaleObject(std::ostream& out, const engine::AnnotationScale& scale, std::string_view handle,
                      std::string_view dictionary);

// ---- From the state of a whole write ----

// The ACAD_GROUP dictionary, then every group with the handles of its
// members that are written.
void writeGroupObjects(std::ostream& out, const WriterContext& context);
// The SUN object when the drawing has a sun.
void writeSunObject(std::ostream& out, const WriterContext& context);
// Every clipped block reference's records, model space first, then the
// layouts and the block definitions.
void writeClipObjects(std::ostream& out, const WriterContext& context);
// The ACAD_IMAGE_DICT dictionary, one IMAGEDEF per file path and one
// IMAGEDEF_REACTOR per image.
void writeImageObjects(std::ostream& out, const WriterContext& context);
// One SECTION_SETTINGS object per section entity the entity writer recorded.
void writeSectionSettingsObjects(std::ostream& out, const WriterContext& context);
// The ACAD_SCALELIST dictionary and one SCALE per annotation scale.
void writeScaleObjects(std::ostream& out, const WriterContext& context, std::string_view dictionary,
                       const std::vector<std::string>& handles);

}  // namespace torv::io::dxf
