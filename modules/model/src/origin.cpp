/*
 * Gives each fixed origin element a display name, an object kind and a frame, looked up by index
 * through one table. Every index that is not a valid entry resolves to the last entry, so all
 * three lookups share the same fallback.
 */
#include "torv/model/origin.hpp"

#include <array>

namespace torv::kest::model {
namespace {

struct OriginElement {
  std::string_view name;
  ObjectKind kind;
  FacePlane frame;
};

constexpr math::Vector3 kZero{0, 0, 0};
constexpr math::Vector3 kX{1, 0, 0};
constexpr math::Vector3 kY{0, 1, 0};
constexpr math::Vector3 kZ{0, 0, 1};

// In each frame the first vector is zero. For a plane the second vector is perpendicular to it;
// for an axis both later vectors are the axis direction; for the point all three are zero.
constexpr std::array<OriginElement, kOriginCount> kOrigins{{
    {"XY Plane", ObjectKind::originPlane, {kZero, kZ, kX}},
    {"XZ Plane", ObjectKind::originPlane, {kZero, kY, kX}},
    {"YZ Plane", ObjectKind::originPlane, {kZero, kX, kY}},
    {"X Axis", ObjectKind::originAxis, {kZero, kX, kX}},
    {"Y Axis", ObjectKind::originAxis, {kZero, kY, kY}},
    {"Z Axis", ObjectKind::originAxis, {kZero, kZ, kZ}},
    {"Origin", ObjectKind::originPoint, {kZero, kZero, kZero}},
}};

// Indices 0 to kOriginCount - 2 read their own entry. Negative or larger indices get the last
// entry.
const OriginElement& element(std::int32_t index) {
  return index >= 0 && index < kOriginCount - 1 ? kOrigins[index] : kOrigins[kOriginCount - 1];
}

}  // namespace

std::string_view originName(std::int32_t index) { return element(index).name; }

ObjectKind originKind(std::int32_t index) { return element(index).kind; }

FacePlane originFrame(std::int32_t index) { return element(index).frame; }

}  // namespace torv::kest::model
