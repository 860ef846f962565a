#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dxf_acis.hpp"
#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/section.hpp"
#include "torv/math/vector.hpp"

// Images, multilines, section objects and lights of the DXF reader.
namespace torv::io::dxf {

// The groups of an MLINE as the entity reader collects them.
struct MLineValues {
  std::vector<math::Vector2> vertices;
  double scale = 0;  // 40
  std::int32_t elementCount = 2;  // 73
  std::int32_t justification = 1;  // 70
  std::int32_t flags = 0;  // 71
  std::string styleName;  // 2
  bool has74 = false;
  math::Vector2 firstDirection;  // 12, 22
  math::Vector2 firstMiter;  // 13, 23
  std::vector<double> elementParameters;  // 41
};

// The engine's packed colour: a true colour (0 or more) wins over the index.
[[nodiscard]] std::uint32_t packedColour(std::int32_t trueColour, std::int32_t index) noexcept;

// The image and, when the record names one, its definition's handle.
[[nodiscard]] EntityAndHandle readImage(const std::vector<GroupCodePair>& pairs);
// Null with fewer than two vertices.
[[nodiscard]] std::unique_ptr<engine::MLineEntity> buildMLine(const MLineValues& values);
[[nodiscard]] std::unique_ptr<engine::SectionEntity> readSectionObject(const std::vector<GroupCodePair>& pairs,
                                                                       std::string& settingsHandle);
[[nodiscard]] std::unique_ptr<engine::LightEntity> readLight(const std::vector<GroupCodePair>& pairs,
                                                             std::string& dictionaryHandle);

// The entity builder's rows for these kinds.
[[nodiscard]] std::unique_ptr<engine::Entity> buildImageKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildMLineKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildSectionKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildLightKind(PendingEntity& record, bool inBlocks);

}  // namespace torv::io::dxf
