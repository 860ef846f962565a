#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/component_reference.hpp"
#include "torv/model/design_state.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/input_description.hpp"
#include "torv/model/material_catalog.hpp"
#include "torv/model/subshape_query.hpp"
#include "torv/params/parameter.hpp"
#include "torv/sketch/drag.hpp"
#include "torv/sketch/freedom.hpp"
#include "torv/sketch/profile.hpp"
#include "torv/sketch/solve.hpp"

namespace torv::kest::model {

// Changes the copy of a sketch it is given; only success or failure counts.
using SketchEdit = std::function<core::Result<bool>(sketch::Sketch&)>;

// True when the transform only moves and turns: bottom row (0, 0, 0, 1),
// finite, orthonormal rows and a positive determinant, each within 1e-9.
[[nodiscard]] bool isRigid(const math::Matrix4& m);
// The test of placements inside flexible occurrences: unit, square axes
// within 1e-9, a positive determinant, and a bottom row of exactly
// (0, 0, 0, 1); every element finite.
[[nodiscard]] bool isRigidTransform(const math::Matrix4& m);

// The document of the modelling core: the content of one design with its id
// counter and its undo history. The operations keep these invariants: every
// component, occurrence, body, origin element, feature and assembly relation
// is recorded in `kinds`; every occurrence and body is listed by exactly one
// component; no component contains itself; every occurrence transform is
// rigid. Other code reads and changes the members directly.
//
// The parameter table draws its ids from `ids` through a pointer, so a design
// is never copy- or move-constructed (the pointer would follow the source);
// copy assignment keeps each design on its own counter.
class Design {
 public:
  struct UndoStep {
    std::string label;
    DesignState state;
    // Tells an open transaction from a later one at the same depth; 0 in
    // the undo and redo lists.
    std::uint64_t serial = 0;
  };

  // A handle of an open transaction, move-only. Dropped while attached, it
  // cancels the transaction. It must not outlive its design.
  class Transaction {
   public:
    Transaction() = default;
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    void commit();
    void cancel();

   private:
    friend class Design;
    Transaction(Design* design, std::size_t depth, std::uint64_t serial)
        : design_(design), depth_(depth), serial_(serial) {}
    void end(bool keep);

    Design* design_ = nullptr;  // null: detached
    std::size_t depth_ = 0;     // from 1 for the outermost
    std::uint64_t serial_ = 0;
  };

  explicit Design(const FeatureRegistry& registry);
  Design(const Design&) = delete;
  Design(Design&&) = delete;
  // Copies the content, the counter and the identifier; keeps this design's
  // registry, open transactions, history and limits.
  Design& operator=(const Design& other);
  ~Design() = default;

  // Ids and kinds.
  std::uint64_t allocateId(ObjectKind kind);
  void forgetId(std::uint64_t id);
  [[nodiscard]] ObjectKind kindOf(std::uint64_t id) const;
  [[nodiscard]] std::optional<OriginRef> originOwner(std::uint64_t id) const;

  // Lookups; null when there is no such record.
  [[nodiscard]] Component* findComponent(ComponentId id);
  [[nodiscard]] const Component* findComponent(ComponentId id) const;
  [[nodiscard]] DesignBody* findBody(BodyId id);
  [[nodiscard]] const DesignBody* findBody(BodyId id) const;
  [[nodiscard]] Occurrence* findOccurrence(OccurrenceId id);
  [[nodiscard]] const Occurrence* findOccurrence(OccurrenceId id) const;
  [[nodiscard]] const Material* findMaterial(std::string_view name) const;
  [[nodiscard]] std::vector<ComponentId> componentIds() const;
  void setProperties(Properties properties);

  // Components and occurrences.
  ComponentId newComponent(std::string name);
  OccurrenceId newOccurrence(ComponentId parent, ComponentId component, const math::Matrix4& transform);
  [[nodiscard]] core::Result<OccurrenceId> addComponent(ComponentId parent, std::string_view name,
                                                        const math::Matrix4& transform);
  [[nodiscard]] core::Result<OccurrenceId> placeComponent(ComponentId parent, ComponentId component,
                                                          const math::Matrix4& transform);
  // True when `inner` is `outer` or is placed inside it at any depth.
  [[nodiscard]] bool contains(ComponentId outer, ComponentId inner) const;
  [[nodiscard]] core::Result<bool> renameComponent(ComponentId id, std::string_view name);
  void renumberOccurrences(ComponentId id);
  [[nodiscard]] core::Result<bool> setOccurrenceTransform(OccurrenceId id, const math::Matrix4& transform);
  bool setOccurrenceVisible(OccurrenceId id, bool visible);
  bool setOccurrenceGrounded(OccurrenceId id, bool grounded);
  bool setOccurrenceAppearance(OccurrenceId id, const Appearance& look);
  // Rigid clears the occurrence's inner placements; false for a missing occurrence.
  bool setFlexible(OccurrenceId id, bool flexible);
  bool setOriginVisible(ComponentId id, std::int32_t index, bool visible);
  bool setBomKind(ComponentId id, BomKind bom);
  bool setComponentMaterial(ComponentId id, std::string_view material);
  bool setComponentProperties(ComponentId id, Properties properties);
  // Into the target, keeping where they are in space; a body the target
  // holds already is passed over. True when one moved.
  [[nodiscard]] core::Result<bool> moveBodies(const std::vector<BodyId>& bodies, ComponentId target);
  // A copy of the component with all it holds and the features that build
  // it, placed in the parent; an empty name asks for "Name (2)" or the next
  // free number. The copy's features are appended to the timeline and the
  // design is regenerated when there were any. A refusal after the first
  // change puts the design back as it was (only the id counter moves).
  [[nodiscard]] core::Result<OccurrenceId> copyComponent(ComponentId source, ComponentId parent,
                                                         const math::Matrix4& placement, std::string_view name);
  // A new component in the parent (an empty name: "Component" and a number)
  // holding the bodies; nothing is left behind when it is refused.
  [[nodiscard]] core::Result<OccurrenceId> componentFromBodies(ComponentId parent, const std::vector<BodyId>& bodies,
                                                               std::string_view name);
  // To `position` (0: first) among its parent's occurrences; a position past
  // the end means the last place. False when it stands there already.
  [[nodiscard]] core::Result<bool> reorderOccurrence(OccurrenceId occurrence, std::size_t position);
  [[nodiscard]] std::vector<OccurrenceId> occurrencesOf(ComponentId id) const;
  // Takes the occurrence out of the assembly; when it was its component's
  // last, deletes the component with all it holds. The ids of everything
  // removed, the occurrence's first.
  [[nodiscard]] core::Result<std::vector<std::uint64_t>> removeOccurrence(OccurrenceId id);
  // Deletes a component that no occurrence places, and every component that
  // leaves unplaced, appending their ids to `removed`. Bodies made in it by
  // features of other components go to those features' components.
  void deleteComponentTree(ComponentId id, std::vector<std::uint64_t>& removed);
  // The root, then every occurrence path in pre-order.
  [[nodiscard]] std::vector<PlacedOccurrence> placedOccurrences() const;
  [[nodiscard]] core::Result<PlacedOccurrence> placedOccurrence(const std::vector<OccurrenceId>& path) const;
  // How `occurrence` is placed under `holder` (0: none): the inner placement
  // a flexible holder keeps for it, else its own transform; the identity for
  // an unknown occurrence.
  [[nodiscard]] math::Matrix4 placementOf(OccurrenceId holder, OccurrenceId occurrence) const;
  // The world transform of the component's first placed occurrence; the
  // identity for 0, the root and a component placed nowhere.
  [[nodiscard]] math::Matrix4 componentPlacement(ComponentId id) const;
  // The bodies replaced in the assembly by features that are ok or warned,
  // in timeline order, each with the feature's component; only replacements
  // whose replacing body has a shape.
  [[nodiscard]] std::vector<AssemblyReplacement> assemblyReplacements() const;
  // The bodies with a shape of the placed occurrence's component that are
  // shown there, in the component's order: all but those a replacement takes
  // the place of at that place. `context` is the component the placed path
  // starts from (0: the root).
  [[nodiscard]] std::vector<BodyId> bodiesAt(const PlacedOccurrence& placed, ComponentId context = {}) const;
  // Takes coordinates of `from` into those of `to`.
  [[nodiscard]] math::Matrix4 transformBetween(ComponentId from, ComponentId to) const;
  // The references of every feature to other components, in timeline order.
  [[nodiscard]] std::vector<ComponentReference> componentReferences() const;
  // Ends the feature's reference number `index` of the input (an empty key:
  // the projection at that place) so that what it gave stays put. Only a
  // sketch's face or plane and projections can be ended.
  [[nodiscard]] core::Result<bool> breakReference(FeatureId feature, std::string_view input, std::size_t index);

  // Bodies, looks, materials and settings. A refused operation changes
  // nothing; one that sets a single field returns false for a missing body.
  // An empty name asks for "Body" and the smallest number free in the component.
  [[nodiscard]] core::Result<BodyId> addBody(ComponentId component, geom::Body shape, std::string_view name);
  // Only a body no feature made.
  [[nodiscard]] core::Result<bool> removeBody(BodyId id);
  [[nodiscard]] core::Result<bool> renameBody(BodyId id, std::string_view name);
  bool setBodyVisible(BodyId id, bool visible);
  // False also for an appearance that is not valid.
  bool setBodyAppearance(BodyId id, const Appearance& look);
  // Empty: the component's material; the design need not have it.
  bool setBodyMaterial(BodyId id, std::optional<std::string> material);
  // An empty or default look clears the face's own look.
  [[nodiscard]] core::Result<bool> setFaceAppearance(const SubshapeName& face, const std::optional<Appearance>& look);
  // The looks of the faces of the body's current shape, each face once; the
  // later of two looks that find one face wins.
  [[nodiscard]] std::vector<FaceAppearance> faceAppearances(BodyId id) const;
  // Its own material, else its component's; empty for a missing body.
  [[nodiscard]] std::string materialOfBody(BodyId id) const;
  // Adds the material or replaces the one of that name.
  [[nodiscard]] core::Result<bool> putMaterial(Material material);
  // Code 3 for a name the design does not have; refused while a component
  // or body uses it.
  [[nodiscard]] core::Result<bool> removeMaterial(std::string_view name);
  // Also gives the parameter table the units; values are kept in base units.
  [[nodiscard]] core::Result<bool> setUnits(DesignSettings settings);

  // Links to other design files: the components that hold one, in
  // component order, and the features that took from one, in timeline order.
  [[nodiscard]] std::vector<ComponentId> externalComponents() const;
  [[nodiscard]] std::vector<FeatureId> deriveFeatures() const;
  // The component exists and holds a link.
  [[nodiscard]] bool isExternal(ComponentId id) const;

  // One body taken from another design's file for a linked component.
  struct ExternalBody {
    std::string name;  // empty: "Body" and the count of the component's bodies
    geom::Body shape;  // placed in the receiving component's coordinates; empty: no body
    std::vector<TagList> faceTags;  // stored names, one list per face
    std::vector<TagList> rimTags;
    bool visible = true;
    Appearance appearance;
    std::vector<FaceLook> faceAppearances;
    std::string material;  // empty: none of its own
    std::string source;    // where in the other file it came from
    std::uint64_t sourceBody = 0;  // its id there
    math::Matrix4 transform;  // takes the other file's points into this design
    std::string tagPrefix;    // begins with externalTagPrefix of the component
    BodyId replaces;  // the body whose id it takes over; 0: a new body
  };
  // What a linked component gets, given its id.
  using ExternalBodies = std::function<std::vector<ExternalBody>(ComponentId)>;

  // Why the component cannot become a design file of its own; none when it can.
  [[nodiscard]] std::optional<std::string> externalObjection(ComponentId id) const;
  // Reduces the design to the component and what it places, with the
  // component as the root, a new identifier and no undo history: meant for
  // a copy of the design only.
  [[nodiscard]] core::Result<bool> keepOnlyComponent(ComponentId id);
  // The component's content goes; it shows the linked file's bodies, which
  // take over the ids of the bodies they replace. Names of those bodies held
  // outside it take the bodies' tag prefixes.
  [[nodiscard]] core::Result<bool> makeExternal(ComponentId id, ExternalLink link, std::vector<ExternalBody> bodies);
  // Removes the feature with the parameters it owns that nothing else reads,
  // without asking what depends on it.
  void dropFeature(FeatureId id);
  // Hands every sub-shape name held outside the components for change:
  // features' inputs and projections, then bodies' face looks.
  void forEachNameOutside(const std::vector<ComponentId>& inside, const std::function<void(SubshapeName&)>& visit);

  // A new component under the parent that shows another design's file:
  // the bodies `bodiesOf` gives for it (none when empty), as new bodies.
  // Refused without the other design's identifier or with this design's own.
  [[nodiscard]] core::Result<OccurrenceId> addExternalComponent(ComponentId parent, std::string_view name,
                                                                ExternalLink link, const ExternalBodies& bodiesOf,
                                                                const math::Matrix4& placement);
  // The linked component's file changed: its bodies become these, and the
  // link takes the stamp and is up to date again.
  [[nodiscard]] core::Result<bool> replaceExternalBodies(ComponentId id, std::vector<ExternalBody> bodies,
                                                         std::string stamp);
  // Puts the bodies in place of the component's own: a body that an entry
  // replaces keeps its id, the others' ids are forgotten. Nothing for a
  // missing component.
  void setExternalBodies(ComponentId id, std::vector<ExternalBody> bodies);
  // What a Derive feature took; marks it not computed. False for a missing
  // feature or no data.
  bool setDerivedData(FeatureId id, std::shared_ptr<const DerivedData> data);

  // Assembly relations. None opens a transaction or solves the assembly;
  // a refusal may leave steps taken before it for the caller's transaction
  // to undo. Each joint value, drive, limit, link ratio and offset, pattern
  // count and spacing is a model parameter whose comment names its owner.
  [[nodiscard]] Joint* joint(std::uint64_t id);
  [[nodiscard]] const Joint* joint(std::uint64_t id) const;
  [[nodiscard]] std::vector<std::uint64_t> jointsOf(ComponentId component) const;
  // The four texts are the offsets along the first origin's axes and the
  // angle about its Z; an empty name asks for the type's label and the
  // smallest free number.
  [[nodiscard]] core::Result<std::uint64_t> addJoint(ComponentId component, JointType type, JointOrigin one,
                                                     JointOrigin two, std::string_view offsetX,
                                                     std::string_view offsetY, std::string_view offsetZ,
                                                     std::string_view angle, std::string_view name);
  // With its parameters, its motion links and its values in stored
  // positions; refused while a parameter outside it reads one of its own.
  [[nodiscard]] core::Result<bool> deleteJoint(std::uint64_t id);
  [[nodiscard]] core::Result<bool> renameJoint(std::uint64_t id, std::string_view name);
  [[nodiscard]] core::Result<bool> setJointType(std::uint64_t id, JointType type);
  bool setJointFlip(std::uint64_t id, bool flip);
  bool setJointSuppressed(std::uint64_t id, bool suppressed);
  // `key` is "offset_x", "offset_y", "offset_z" or "angle".
  [[nodiscard]] core::Result<params::Changes> setJointValue(std::uint64_t id, std::string_view key,
                                                            std::string_view expression);
  // A blank expression takes the drive away.
  [[nodiscard]] core::Result<bool> setJointDrive(std::uint64_t id, std::string_view key, std::string_view expression,
                                                 bool locked);
  // A blank text takes that limit away.
  [[nodiscard]] core::Result<bool> setJointLimits(std::uint64_t id, std::string_view key, std::string_view least,
                                                  std::string_view most, std::string_view rest);
  // What the solver records; false for a missing joint.
  bool setJointHealth(std::uint64_t id, JointHealth health, std::string_view message);
  bool setJointNew(std::uint64_t id, bool isNew);
  // Motion `secondKey` of `second` follows `firstKey` of `first` as
  // ratio x first + offset; an empty offset is no offset.
  [[nodiscard]] core::Result<std::uint64_t> addMotionLink(ComponentId component, std::uint64_t first,
                                                          std::string_view firstKey, std::uint64_t second,
                                                          std::string_view secondKey, std::string_view ratio,
                                                          std::string_view offset, std::string_view name);
  // Holds the members as they stand now, each seen from the first.
  [[nodiscard]] core::Result<std::uint64_t> addRigidGroup(ComponentId component, std::vector<OccurrenceId> members,
                                                          std::string_view name);
  // Where an occurrence placed directly in the flexible occurrence's
  // component stands when reached through it.
  [[nodiscard]] core::Result<bool> setInnerPlacement(OccurrenceId flexible, OccurrenceId inner,
                                                     const math::Matrix4& transform);

  // Component patterns: instances of the sources in a row along an axis of
  // the component (ring 0) or round it (ring 1).
  [[nodiscard]] core::Result<std::uint64_t> addComponentPattern(ComponentId component, std::int32_t ring,
                                                                std::vector<OccurrenceId> sources, std::uint64_t axis,
                                                                std::string_view count, std::string_view spacing,
                                                                std::string_view name);
  // Adds, moves and removes instances so that every pattern stands where its
  // sources and parameters put it. Returns the occurrences added, moved or
  // removed; the first problem met goes into `problem` when it is empty.
  std::vector<OccurrenceId> placePatternInstances(std::string* problem = nullptr);
  // Leaves place `key` out of every source (or puts it back) and places again.
  [[nodiscard]] core::Result<bool> skipPatternInstance(std::uint64_t id, std::string_view key, bool skipped);
  // Removes the instances and the parameters; the sources stay.
  [[nodiscard]] core::Result<bool> deleteComponentPattern(std::uint64_t id);

  // Exploded views: shown placements that never change the real ones.
  [[nodiscard]] core::Result<std::uint64_t> addExplodedView(ComponentId component, std::string_view name);
  // `move` is in the coordinates of the component the occurrence is placed in.
  [[nodiscard]] core::Result<bool> addExplodeStep(std::uint64_t view, OccurrenceId occurrence, math::Vector3 move,
                                                  bool trail);
  [[nodiscard]] core::Result<bool> removeExplodeStep(std::uint64_t view, std::size_t index);
  [[nodiscard]] core::Result<bool> deleteExplodedView(std::uint64_t view);
  [[nodiscard]] const ExplodedView* explodedView(std::uint64_t view) const;
  // placedOccurrences with the view's moves; unchanged for an unknown view.
  [[nodiscard]] std::vector<PlacedOccurrence> explodedPlacements(std::uint64_t view) const;
  [[nodiscard]] std::vector<ExplosionTrail> explosionTrails(std::uint64_t view) const;

  // Stored positions: values of a component's joint motions under a name,
  // each kept as typed.
  [[nodiscard]] core::Result<std::uint64_t> addPosition(ComponentId component, std::string_view name,
                                                        std::vector<PositionValue> values);
  [[nodiscard]] const Position* findPosition(std::uint64_t id) const;
  [[nodiscard]] core::Result<bool> deletePosition(std::uint64_t id);

  // After occurrences were removed: cuts back or deletes the rigid groups,
  // exploded views, contact set, inner placements, joints, motion links and
  // stored position values that refer to occurrences no longer there.
  void purgeRelations();
  // Removes the link and its ratio and offset parameters (a parameter that
  // others read stays).
  [[nodiscard]] core::Result<bool> deleteMotionLink(std::uint64_t id);
  bool deleteRigidGroup(std::uint64_t id);
  // Keeps the ids that are occurrences of the design, each once, in order.
  void setContactSet(std::vector<OccurrenceId> occurrences);
  // Take in a record read from a file whole: its id must be new and what it
  // refers to must be in the design already; the id is recorded as an
  // assembly relation and the counter moved past it.
  [[nodiscard]] core::Result<bool> adoptJoint(Joint joint);
  [[nodiscard]] core::Result<bool> adoptRigidGroup(RigidGroup group);
  [[nodiscard]] core::Result<bool> adoptMotionLink(MotionLink link);
  [[nodiscard]] core::Result<bool> adoptExplodedView(ExplodedView view);
  [[nodiscard]] core::Result<bool> adoptPosition(Position position);
  [[nodiscard]] core::Result<bool> adoptComponentPattern(ComponentPattern pattern);

  // Features.
  [[nodiscard]] Feature* feature(FeatureId id);
  [[nodiscard]] const Feature* feature(FeatureId id) const;
  [[nodiscard]] const FeatureType* featureTypeOf(FeatureId id) const;
  // The position in the timeline, or the number of features.
  [[nodiscard]] std::size_t featureIndex(FeatureId id) const;
  // The rollback marker's position, or the number of features.
  [[nodiscard]] std::size_t rollbackIndex() const;
  // The first sketch feature holding a sketch entity or constraint of that id.
  [[nodiscard]] std::optional<FeatureId> sketchHolding(std::uint64_t id) const;
  // The region a profile reference names in the sketch as stored (code 3
  // when it is gone).
  [[nodiscard]] core::Result<sketch::Region> findProfile(const ProfileRef& ref) const;
  [[nodiscard]] core::Result<FeatureId> addFeature(std::string_view type, ComponentId component,
                                                   const FeatureArguments& inputs, std::string_view name);
  [[nodiscard]] core::Result<params::Changes> setFeatureInput(FeatureId id, std::string_view key,
                                                              const FeatureInputArgument* argument);
  [[nodiscard]] core::Result<bool> unsetFeatureInput(FeatureId id, std::string_view key);
  // Every reference of the feature's inputs, input by input in declaration
  // order, as it stands just before the feature: the bodies given and those
  // earlier features left. Empty for a missing feature or an unknown type.
  [[nodiscard]] std::vector<InputDescription> describeInputs(FeatureId id) const;
  // Those of describeInputs that find nothing.
  [[nodiscard]] std::vector<InputDescription> lostReferences(FeatureId id) const;
  // Puts the replacement's entries, of the kind the input holds, in place of
  // reference `number` (from 0); an empty list drops it, and an input left
  // empty is unset. Nothing is regenerated.
  [[nodiscard]] core::Result<bool> replaceReference(FeatureId id, std::string_view inputKey, std::size_t number,
                                                    const FeatureInputArgument* replacement);
  // True when some feature has no up-to-date result.
  [[nodiscard]] bool needsRegen() const;
  // Marks not computed every feature whose result reads or writes one of the
  // bodies, or reads all bodies of one of their components.
  void markStale(const std::vector<BodyId>& bodies);

  // Editing single features. None regenerates; what changes a computation
  // sets the features concerned back to not computed. A refusal changes
  // nothing; the setters return false for a missing feature.
  // The features, in timeline order, whose value, object or profile inputs
  // name the id (sub-shape names are not consulted).
  [[nodiscard]] std::vector<FeatureId> featuresReferringTo(std::uint64_t id) const;
  // With its own parameters, its stored result and the bodies it made;
  // refused while a parameter or feature outside it reads one of its values.
  [[nodiscard]] core::Result<bool> deleteFeature(FeatureId id);
  // Stored byte for byte; refused when empty or only spaces and tabs.
  [[nodiscard]] core::Result<bool> renameFeature(FeatureId id, std::string_view name);
  bool setFeatureSuppressed(FeatureId id, bool suppressed);
  bool setFeatureVisible(FeatureId id, bool visible);
  // Also false for an empty instance name.
  bool setInstanceSkipped(FeatureId id, std::string_view instance, bool skipped);
  // The value input's parameter value as last evaluated.
  [[nodiscard]] core::Result<params::Quantity> featureValue(FeatureId id, std::string_view key) const;
  // Only of a computed (ok or warned), unsuppressed feature; axes made unit.
  [[nodiscard]] std::vector<Cosmetic> cosmeticsOf(FeatureId id) const;
  [[nodiscard]] std::vector<Cosmetic> allCosmetics() const;
  // Appends a feature read from a design file with its id, name and inputs.
  [[nodiscard]] core::Result<bool> insertFeature(Feature feature);

  // The timeline's order and rollback, and the relations that guard them.
  // The relations read the stored results, so they describe the design as
  // of its last regeneration.
  // True for a feature at or after the rollback marker.
  [[nodiscard]] bool isRolledBack(FeatureId id) const;
  // The marker before the feature (0: none, the end); true when its
  // position changed.
  [[nodiscard]] core::Result<bool> rollTo(FeatureId id);
  [[nodiscard]] core::Result<bool> rollAfter(FeatureId id);
  // Before `before` (0: to the end); false when it is there already.
  [[nodiscard]] core::Result<bool> moveFeature(FeatureId id, FeatureId before);
  // The features it uses through its inputs, projections and written
  // bodies, in timeline order; parameter links do not count here.
  [[nodiscard]] std::vector<FeatureId> dependsOn(FeatureId id) const;
  // Those that use it, or whose own parameters read its own, directly or
  // through others, in timeline order.
  [[nodiscard]] std::vector<FeatureId> dependants(FeatureId id) const;
  // The dependants deleted with it; a refusal leaves the whole design as it was.
  [[nodiscard]] core::Result<std::vector<FeatureId>> deleteWithDependents(FeatureId id);
  // Its value inputs', sketch dimensions' and sketch patterns' parameters
  // that the table holds, each once.
  [[nodiscard]] std::vector<std::uint64_t> featureParameters(const Feature& feature) const;
  // The features one of whose own parameters is it or reads it.
  [[nodiscard]] std::vector<FeatureId> featuresUsingParameter(std::uint64_t id) const;
  // A user parameter nothing reads.
  [[nodiscard]] core::Result<bool> removeParameter(std::uint64_t id);

  // Origin elements and computed work geometry, each in the coordinates of
  // the component that owns it. Code 3 for an id of any other kind; refused
  // for a work feature not computed yet.
  [[nodiscard]] core::Result<FacePlane> planeOf(std::uint64_t id) const;
  [[nodiscard]] core::Result<AxisLine> axisOf(std::uint64_t id) const;
  [[nodiscard]] core::Result<math::Vector3> pointOf(std::uint64_t id) const;
  // The owner of an origin element or the component of a work feature; 0
  // for any other id. planeComponent answers for planes alone.
  [[nodiscard]] ComponentId componentOf(std::uint64_t id) const;
  [[nodiscard]] ComponentId planeComponent(std::uint64_t id) const;

  // Sketch features. A new sketch on a work plane or a face keeps that
  // plane, moved into its component, and starts upright on it.
  [[nodiscard]] core::Result<FeatureId> addSketch(ComponentId component, std::uint64_t plane, std::string_view name);
  [[nodiscard]] core::Result<FeatureId> addSketchOnFace(ComponentId component, const SubshapeName& face,
                                                        std::string_view name);
  // Marks the sketch not computed, even when nothing changed.
  [[nodiscard]] core::Result<bool> setSketchPlacement(FeatureId id, const SketchPlacement& placement);
  // In the coordinates of the sketch's component, from what the feature stores.
  [[nodiscard]] core::Result<SketchFrame> sketchFrame(FeatureId id) const;
  // Null for a missing feature or one without a sketch.
  [[nodiscard]] const sketch::Sketch* findSketch(FeatureId id) const;

  // The one way to change what a sketch holds: the edit runs on a copy that
  // takes its new ids from the design's counter; the copy is then made
  // consistent (patterns, dimensions that follow parameters, solving, ids)
  // and stored whole. A refusal leaves the feature and the parameters as
  // they were; only the counter may have moved.
  [[nodiscard]] core::Result<bool> editSketch(FeatureId id, const SketchEdit& edit);
  // Questions about the stored sketch; nothing is changed.
  [[nodiscard]] core::Result<sketch::Freedom> sketchFreedom(FeatureId id) const;
  [[nodiscard]] core::Result<sketch::Profiles> sketchProfiles(FeatureId id) const;
  // Solves a copy with the parameters' present values; a dimension that
  // refuses its value gives a failed report naming it.
  [[nodiscard]] core::Result<sketch::SolveReport> sketchSolveReport(FeatureId id) const;
  // The reference to region `number` (from 0) in the order sketchProfiles gives.
  [[nodiscard]] core::Result<ProfileRef> profileRefOf(FeatureId id, std::size_t number) const;

  // Constraints and dimensions of a sketch, each change through editSketch.
  // Something the sketch has already, or that contradicts it, is refused
  // naming the constraints that imply it. Both return the new constraint's id.
  [[nodiscard]] core::Result<std::uint64_t> addSketchConstraint(FeatureId id, sketch::Constraint constraint);
  // A driving dimension gets a new model parameter of the expression, named
  // "d" and the smallest free number; its value and parameter as given are
  // ignored. One the sketch determines already is refused, or added driven
  // (without a parameter) when `drivenIfRedundant`.
  [[nodiscard]] core::Result<std::uint64_t> addSketchDimension(FeatureId id, sketch::Constraint dimension,
                                                               std::string_view expression, bool drivenIfRedundant);
  // Sets the expression of a driving dimension's parameter; the old one comes
  // back when the sketch then cannot follow.
  [[nodiscard]] core::Result<params::Changes> setSketchDimension(FeatureId id, std::uint64_t dimension,
                                                                 std::string_view expression);
  // Made driven, a dimension's parameter is deleted; made driving, it gets a
  // new parameter holding the measured value in the design's units.
  [[nodiscard]] core::Result<bool> setSketchDimensionDriven(FeatureId id, std::uint64_t dimension, bool driven);

  // Drags geometry toward a place in the sketch plane as far as the
  // constraints allow (at most 80 drag rounds) and stores the outcome
  // through editSketch. Stopping short of the target is no failure.
  [[nodiscard]] core::Result<sketch::DragReport> dragSketchPoint(FeatureId id, const sketch::PointRef& point,
                                                                 math::Vector2 target);
  // The entity is carried along by the offset from `from` to `to`.
  [[nodiscard]] core::Result<sketch::DragReport> dragSketchEntity(FeatureId id, std::uint64_t entity, math::Vector2 from,
                                                                  math::Vector2 to);

  // Sketch patterns, known by their place in the feature's list. Adding
  // makes a model parameter of each expression and the instances through
  // editSketch, and returns the new pattern's place.
  [[nodiscard]] core::Result<std::uint64_t> addRectangularSketchPattern(FeatureId id, const RectangularPatternSpec& spec);
  [[nodiscard]] core::Result<std::uint64_t> addCircularSketchPattern(FeatureId id, const CircularPatternSpec& spec);
  // Removes the instances, then the pattern's parameters; refused while an
  // expression outside the pattern reads one of them. Later patterns move
  // down one place.
  [[nodiscard]] core::Result<bool> removeSketchPattern(FeatureId id, std::uint64_t index);

  // Reference geometry from the model, recorded on the sketch feature so
  // that regeneration can make it again. A body of another component is
  // used where it is placed; a body that cannot be moved there is refused.
  // Each returns the ids of the entities made, in order.
  // A face stands for its edges; what is projected into the sketch already
  // is skipped, so the list may be empty.
  [[nodiscard]] core::Result<std::vector<std::uint64_t>> projectIntoSketch(FeatureId id, const SubshapeName& what);
  // An entity of an earlier sketch; 0 when it is projected already.
  [[nodiscard]] core::Result<std::uint64_t> projectEntityIntoSketch(FeatureId id, std::uint64_t entity);
  // Where the sketch's plane cuts the body; each call makes a new set.
  [[nodiscard]] core::Result<std::vector<std::uint64_t>> intersectIntoSketch(FeatureId id, BodyId body);

  // Names of faces, edges and corners of the design's bodies as they stand
  // at the end of the timeline.
  [[nodiscard]] core::Result<SubshapeName> nameSubshape(BodyId body, std::int32_t kind, std::int32_t index) const;
  // The name's own body first; only when nothing matches there, every other
  // body with a shape, in the design's order.
  [[nodiscard]] std::vector<std::pair<BodyId, std::int32_t>> findSubshapes(const SubshapeName& name) const;
  [[nodiscard]] std::string describeSubshape(const SubshapeName& name) const;
  // Names of the body's faces, edges and corners that pass the query, in the
  // matcher's order; empty for a missing or empty body.
  [[nodiscard]] std::vector<SubshapeName> findEdges(BodyId body, const EdgeQuery& query) const;
  [[nodiscard]] std::vector<SubshapeName> findFaces(BodyId body, const FaceQuery& query) const;
  [[nodiscard]] std::vector<SubshapeName> findVertices(BodyId body, const VertexQuery& query) const;
  // The loop of the face's boundary through the edge, for the first pair of
  // the face's and the edge's matches on one body that gives one.
  [[nodiscard]] std::vector<SubshapeName> edgeLoop(const SubshapeName& face, const SubshapeName& edge) const;
  // The edges that run on smoothly from the edge's first match.
  [[nodiscard]] std::vector<SubshapeName> edgeChain(const SubshapeName& edge) const;

  // Groups and named views.
  [[nodiscard]] core::Result<std::uint64_t> restoreGroup(FeatureGroup group);
  [[nodiscard]] core::Result<std::uint64_t> addGroup(const std::vector<FeatureId>& features, std::string_view name);
  [[nodiscard]] core::Result<bool> renameGroup(std::uint64_t id, std::string_view name);
  bool removeGroup(std::uint64_t id);
  bool setGroupCollapsed(std::uint64_t id, bool collapsed);
  [[nodiscard]] FeatureGroup* findGroup(std::uint64_t id);
  [[nodiscard]] const FeatureGroup* groupOf(FeatureId feature) const;
  void removeFromGroups(FeatureId feature);
  // After a timeline change; `changed` is the feature just added or moved, or 0.
  void tidyGroups(FeatureId changed);
  [[nodiscard]] core::Result<bool> putView(NamedView view);
  bool removeView(std::string_view name);
  [[nodiscard]] const NamedView* findView(std::string_view name) const;

  // Snapshots and transactions.
  [[nodiscard]] DesignState state() const;
  void restoreState(DesignState&& state);
  [[nodiscard]] Transaction beginTransaction(std::string label);
  // Closes the transaction at `depth` (from 1) and every one inside it; a
  // depth that is not open does nothing.
  void endTransaction(std::size_t depth, bool keep);
  [[nodiscard]] bool inTransaction() const { return !openTransactions.empty(); }

  // Undo history. Undo and redo refuse while a transaction is open.
  bool undo();
  bool redo();
  [[nodiscard]] std::vector<std::string> undoNames() const;  // newest first
  [[nodiscard]] std::vector<std::string> redoNames() const;  // next to redo first
  void clearHistory();
  void trimHistory();
  // The estimated bytes of the shapes only the history holds.
  [[nodiscard]] std::uint64_t historyBytes() const;

  IdAllocator ids;
  std::string identifier;  // 32 lower-case hexadecimal digits
  KindMap kinds;
  DesignSettings settings;
  Properties properties;
  std::string author;
  params::ParameterTable parameters;  // draws its ids from `ids`
  ComponentId root;
  std::vector<Component> components;  // the root first
  std::vector<Occurrence> occurrences;
  std::vector<DesignBody> bodies;
  std::vector<Material> materials;  // unique by name
  const FeatureRegistry* const registry;  // not owned, never null
  std::vector<Feature> features;  // the timeline
  ResultMap cache;
  FeatureId marker;  // the first rolled-back feature; 0: none
  std::vector<FeatureGroup> groups;
  std::vector<NamedView> views;
  std::vector<Joint> joints;
  std::vector<RigidGroup> rigidGroups;
  std::vector<MotionLink> motionLinks;
  std::vector<OccurrenceId> contactSet;
  std::vector<ComponentPattern> componentPatterns;
  std::vector<ExplodedView> explodedViews;
  std::vector<Position> positions;
  std::vector<UndoStep> openTransactions;  // outermost first
  std::vector<UndoStep> undoList;  // oldest first
  std::vector<UndoStep> redoList;  // the step farthest from the present first
  std::size_t maxUndoSteps = 200;
  std::size_t maxHistoryBytes = 0x20000000;

 private:
  // Ends the transaction only while the one opened with `serial` is still
  // open at `depth`, so a stale handle never ends a newer transaction.
  void endOpenTransaction(std::size_t depth, std::uint64_t serial, bool keep);

  // Checks the pattern, makes a parameter for each (slot, expression) pair
  // (slots 0 count, 1 spacing, 2 second count, 3 second spacing, 4 angle),
  // appends the pattern and makes its instances; undone whole on a refusal.
  [[nodiscard]] core::Result<std::uint64_t> addPattern(FeatureId id, SketchPattern pattern,
                                                       const std::vector<std::pair<int, std::string>>& expressions);

  std::uint64_t lastSerial_ = 0;
};

// True when one of the feature's inputs names the body or one of its faces,
// edges or corners, or its stored result reads or writes it.
[[nodiscard]] bool worksOn(const Design& design, const Feature& feature, BodyId body);
// The bodies its stored result removes that it did not make, in the order of
// the result's writes.
[[nodiscard]] std::vector<BodyId> bodiesUsedUp(const Design& design, const Feature& feature);

// The component a body, feature, origin element, sketch entity or sketch
// constraint belongs to; none for anything else.
[[nodiscard]] std::optional<ComponentId> owningComponent(const Design& design, std::uint64_t id);
// The other components the feature's inputs and projections refer to, each
// once, in the order first met.
[[nodiscard]] std::vector<ComponentId> componentsRead(const Design& design, const Feature& feature);
// The feature's references to other components: inputs in key order, each
// list in order, then its sketch's projections. Empty for a missing feature.
[[nodiscard]] std::vector<ComponentReference> componentReferences(const Design& design, FeatureId feature);
// What the id is, in words; `word` (such as "a face") goes before a body's
// or feature's name.
[[nodiscard]] std::string describeReferenced(const Design& design, std::uint64_t id,
                                             std::optional<std::string_view> word = std::nullopt);

// Why things in the component may not be changed here (it is another
// design's file); none when they may, also for a missing component.
[[nodiscard]] std::optional<std::string> editableComponent(const Design& design, ComponentId id);

// The constraints of the ids in the sketch, in words for messages: labels
// (with the parameter's name for a dimension that has one), repeats counted,
// as in "Coincident (2), Horizontal and Distance width". Ids the sketch lacks
// are left out; empty for a missing feature or one without a sketch.
[[nodiscard]] std::string describeConstraints(const Design& design, FeatureId sketch,
                                              const std::vector<std::uint64_t>& ids);

// Copies the material of the name from the catalogue into the design: true
// when it did, false when the name is empty or the design has it already;
// code 3 when the catalogue has no such material either.
[[nodiscard]] core::Result<bool> useMaterial(Design& design, std::string_view name, const MaterialCatalog& catalog);

// The component and its bodies become this design's own; refused for one
// without a link.
[[nodiscard]] core::Result<bool> breakExternalLink(Design& design, ComponentId id);
// Where the link's file was found this time; out of date when resolved and
// changed. False, changing nothing, for a component without a link or a
// feature without derived data. The feature gets a new record; the one it
// held is left as it was for whoever else holds it.
bool setComponentLinkPath(Design& design, ComponentId id, const std::filesystem::path& found, bool resolved,
                          bool changed);
bool setDeriveLinkPath(Design& design, FeatureId id, const std::filesystem::path& found, bool resolved, bool changed);
// "x" and the component's id: the start of the tag prefix of its linked bodies.
[[nodiscard]] std::string externalTagPrefix(ComponentId id);

// 32 lower-case hexadecimal digits from the system's random device.
[[nodiscard]] std::string newDesignIdentifier();

// The naming of a body's given shape: its stored naming when that fits the
// shape, else index naming with the prefix "b" and the body id.
[[nodiscard]] Naming namingOf(const DesignBody& body);

}  // namespace torv::kest::model
