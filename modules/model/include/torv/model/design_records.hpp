#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "torv/geom/body.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/external_link.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/origin.hpp"
#include "torv/params/units.hpp"

// The records a design is made of. They are plain values: the design owns
// them and every undo snapshot copies them.
namespace torv::kest::model {

enum class DrawingStandard : std::int32_t { iso = 0, asme = 1 };

struct DesignSettings {
  params::DesignUnits units;
  std::string materialLibrary;
  DrawingStandard drawingStandard = DrawingStandard::iso;
};

struct Properties {
  std::string partNumber;
  std::string description;
  std::map<std::string, std::string> custom;
};

// The look of a body, a face or an occurrence. Default: no colour, opaque, no
// metalness, roughness or named appearance.
struct Appearance {
  std::optional<std::uint32_t> rgb;  // 0xRRGGBB
  double opacity = 1;
  std::optional<double> metalness;
  std::optional<double> roughness;
  std::string appearance;  // a built-in appearance's name; empty: none

  [[nodiscard]] bool isDefault() const;
  // Opacity, and where present metalness and roughness, from 0 to 1; never NaN.
  [[nodiscard]] bool isValid() const;
  [[nodiscard]] bool operator==(const Appearance&) const = default;
};

enum class BomKind : std::int32_t { normal = 0, phantom = 1, reference = 2, purchased = 3 };

struct Component {
  ComponentId id;
  std::string name;
  // XY, XZ, YZ plane, X, Y, Z axis, origin point.
  std::array<std::uint64_t, kOriginCount> origin{};
  std::vector<BodyId> bodies;  // in the order added
  std::vector<OccurrenceId> occurrences;  // placed inside it, in the order placed
  std::string material;  // empty: none
  Properties properties;
  BomKind bom = BomKind::normal;
  std::array<bool, kOriginCount> originVisible{};
  std::optional<ExternalLink> external;  // present: another design's file
};

// Where an occurrence inside a flexible occurrence stands when reached
// through it, in the flexible occurrence's component's coordinates.
struct InnerPlacement {
  OccurrenceId occurrence;
  math::Matrix4 transform;
};

struct Occurrence {
  OccurrenceId id;
  ComponentId parent;     // placed in
  ComponentId component;  // places
  std::string name;       // always the component's name, ":" and its number
  math::Matrix4 transform;  // in the parent's coordinates; always rigid
  bool visible = true;
  bool grounded = false;
  Appearance look;
  bool flexible = false;
  std::vector<InnerPlacement> inner;
};

struct FaceLook {
  SubshapeName face;
  Appearance look;
};

// The look of one face of a body's current shape, found by its name.
struct FaceAppearance {
  std::int32_t face = 0;
  Appearance look;
};

struct DesignBody {
  BodyId id;
  ComponentId component;
  std::string name;
  bool visible = true;
  Appearance look;
  std::vector<FaceLook> faceLooks;  // at most one per face name
  std::optional<std::string> material;  // absent: the component's
  FeatureId createdBy;  // 0 for a given body
  geom::Body givenShape;  // a given body's shape as given
  geom::Body shape;       // after the features that changed it
  Naming naming;          // of `shape`
  Naming givenNaming;     // stored names of `givenShape`; empty: named by index
  std::string source;
};

// A run of features that follow one another in the timeline.
struct FeatureGroup {
  std::uint64_t id = 0;  // from the design's counter; no kind is recorded for it
  std::string name;
  bool collapsed = false;
  std::vector<FeatureId> features;  // in timeline order
};

// A camera kept with the design under its name.
struct NamedView {
  std::string name;
  math::Vector3 eye;  // unit: the direction the view looks from
  math::Vector3 up;
  math::Vector3 target;  // mm
  math::Vector2 centre;  // mm
  double height = 0;     // mm
  bool perspective = false;
};

// An occurrence as reached from the root.
struct PlacedOccurrence {
  std::vector<OccurrenceId> path;  // empty for the root
  ComponentId component;
  math::Matrix4 transform;  // into the design's coordinates
  bool visible = true;
};

// The component an origin element belongs to and its index there.
struct OriginRef {
  ComponentId component;
  std::int32_t index = 0;
};

}  // namespace torv::kest::model
