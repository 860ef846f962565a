#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/engine/color.hpp"
#include "torv/engine/named_table.hpp"
#include "torv/engine/raw_group.hpp"
#include "torv/math/vector.hpp"

// Records that a drawing holds for its files and front ends without acting
// on them.
namespace torv::engine {

struct LayerFilter {
  // A property filter selects layers by conditions, a group filter lists them.
  enum class Kind : std::int32_t { Property = 0, Group = 1 };

  std::string name;
  Kind kind = Kind::Property;
  std::string parent;  // empty at the top level
  std::string expression;
  std::string namePattern;
  // 0 no condition; 1 on, thawed, unlocked; 2 off, frozen, locked.
  std::int32_t onFilter = 0;
  std::int32_t frozenFilter = 0;
  std::int32_t lockedFilter = 0;
  std::int32_t colorFilter = -1;  // -1 no condition, else a colour index
  std::vector<std::string> members;  // layer names of a group filter

  void setParent(std::string name) { parent = std::move(name); }
  void setExpression(std::string text) { expression = std::move(text); }
  void setNamePattern(std::string pattern) { namePattern = std::move(pattern); }
  void setMembers(std::vector<std::string> names) { members = std::move(names); }
};

// The drawing's layer filters by name, letter case ignored.
class LayerFilterTable {
 public:
  std::map<std::string, std::unique_ptr<LayerFilter>, CaseFreeLess> filters;

  // A new filter of that kind; null when the name is taken.
  LayerFilter* add(std::string_view name, bool isGroup);
  [[nodiscard]] const LayerFilter* find(std::string_view name) const noexcept;
  [[nodiscard]] bool empty() const noexcept { return filters.empty(); }
};

// A named set of entities, held by their process-wide ids.
struct Group {
  std::string name;
  std::string description;
  bool selectable = true;
  // Entity ids in the order added, each once.
  std::vector<std::uint64_t> members;

  // Appends the id unless the group holds it already.
  void addMember(std::uint64_t id);
};

// The drawing's groups by name, letter case ignored.
class GroupTable {
 public:
  std::map<std::string, std::unique_ptr<Group>, CaseFreeLess> groups;

  // A new group; null when the name is taken.
  Group* add(std::string_view name);
  [[nodiscard]] const Group* find(std::string_view name) const noexcept;
  [[nodiscard]] bool empty() const noexcept { return groups.empty(); }
};

// The saved state of one layer inside a layer state.
struct LayerProperties {
  bool on = true;
  bool frozen = false;
  bool locked = false;
  bool plottable = true;
  Color color = Color::fromIndex(7);
  std::int16_t lineweight = -3;
  std::int32_t transparency = 0;
  std::string linetype = "Continuous";
  std::string description;
  std::string plotStyle = "Normal";
};

// A view of model space: the active one or one saved under a name.
struct View {
  double height = 1.0;
  double aspect = 1.0;
  math::Vector2 centre;
  math::Vector3 target;
  math::Vector3 direction{0, 0, 1};
  double twist = 0;
  double lensLength = 50.0;
  double frontClip = 0;
  double backClip = 0;
  std::int32_t viewMode = 0;  // bit 0: perspective
  std::int32_t renderMode = 0;
  std::string visualStyle;
};

// The drawing's current view of model space.
using ActiveView = View;

// The 3D part of a view saved under a name.
struct ViewOrientation {
  math::Vector3 viewDirection{0, 0, 1};
  math::Vector3 target;
  math::Vector3 upHint{0, 1, 0};
  bool perspective = false;
  double distance = 0;
  double lensLength = 50.0;
  double twist = 0;
  bool frontClipOn = false;
  bool backClipOn = false;
  bool frontClipAtEye = true;
  double frontClip = 0;
  double backClip = 0;

  [[nodiscard]] bool operator==(const ViewOrientation&) const = default;
};

// A view saved under a name: centre, zoom, camera and the window's size.
struct SavedView {
  double centerX = 0;
  double centerY = 0;
  double zoom = 1.0;
  ViewOrientation orientation;
  double width = 0;
  double height = 0;

  [[nodiscard]] bool operator==(const SavedView&) const = default;
};

// A colour of a render material: how it is given, its weight and value.
struct MaterialColor {
  std::int32_t method = 0;
  double factor = 1.0;
  std::uint32_t value = 0xC2000000;  // packed true-colour black
};

// A texture map of a render material.
struct MaterialMap {
  double blendFactor = 1.0;
  std::int32_t source = 1;
  std::string fileName;
  std::int32_t projection = 2;
  std::int32_t tiling = 1;
  std::int32_t autoTransform = 1;
  std::array<double, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // in the order read
};

struct Material {
  std::string name;
  std::string description;
  MaterialColor ambient;
  MaterialColor diffuse;
  MaterialMap diffuseMap;
  double gloss = 0.5;
  MaterialColor specular;
  MaterialMap specularMap;
  MaterialMap reflectionMap;
  double opacity = 1.0;
  MaterialMap opacityMap;
  MaterialMap bumpMap;
  double refractionIndex = 1.0;
  MaterialMap refractionMap{.source = 0};
  double translucence = 0;
  double selfIllumination = 0;
  double reflectivity = 0;
  std::int32_t illuminationModel = 0;
  std::int32_t channelFlags = 127;
  std::int32_t mode = 0;
  std::vector<RawGroup> xdata;
  std::vector<std::pair<std::string, std::vector<RawGroup>>> extension;  // key, groups
};

struct VisualStyleProperty {
  std::int32_t kind = 0;  // 0 integer, 1 real, 2 colour, 3 boolean, 4 text
  std::int64_t intValue = 0;  // also a boolean's
  double realValue = 0;
  std::uint32_t color = 0xC0000000;  // packed; by layer
  std::int32_t colorIndex = -1;
  std::string text;
  std::int32_t flags = 1;
};

struct VisualStyle {
  std::string name;
  std::int32_t type = 0;
  std::int32_t internalFlags = 2;
  bool flag = false;
  std::vector<VisualStyleProperty> properties;

  // Every complete style has this many properties.
  static constexpr std::size_t kPropertyCount = 58;
  // Appends the missing properties up to the full count with their kinds
  // and defaults.
  void fillDefaults();
};

struct Sun {
  // Stores the record and marks the drawing's sun present.
  static void assign(std::optional<Sun>& slot, const Sun& record) { slot = record; }

  std::int32_t version = 1;
  bool on = false;
  std::uint32_t color = 0xC2FFFFFF;  // packed true-colour white
  std::int32_t colorIndex = -1;
  double intensity = 1.0;
  bool shadows = true;
  std::int32_t julianDay = 2454000;
  std::int32_t milliseconds = 54000000;  // of the day
  bool daylightSaving = false;
  std::int32_t shadowType = 0;
  std::int32_t shadowMapSize = 256;
  std::int32_t shadowSoftness = 1;
};

}  // namespace torv::engine
