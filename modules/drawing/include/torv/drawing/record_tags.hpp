#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "torv/drawing/app_record.hpp"

// Typed views of the records a view's entities carry. Ids are kept as
// decimal text: a 64-bit id does not survive a round trip through a double.
namespace torv::kest::drawing {

// The link of a placed view to the design it shows.
struct ViewLink {
  std::string design;  // UTF-8 path as stored; relative to the drawing's folder
  std::string designId;
  std::uint64_t component = 0;
  std::string componentName;
  std::string representation;  // empty when none
  std::string definition;      // the view definition's JSON text
  std::string stamp;           // may be empty
};

namespace detail {

// What a curve of a view knows of the model.
struct CurveTag {
  std::string name;
  bool silhouette = false;
  bool cut = false;
  std::uint64_t body = 0;
  std::string path;  // empty when none
};

// What a section hatch of a view knows of the model.
struct HatchTag {
  std::uint64_t body = 0;
  std::string path;      // empty when none
  std::string material;  // empty when none
  std::string pattern;
};

[[nodiscard]] AppRecord curveRecord(const CurveTag& tag);
[[nodiscard]] AppRecord hatchRecord(const HatchTag& tag);
[[nodiscard]] AppRecord viewRecord(const ViewLink& link);

// Empty unless the record's kind is exactly "curve", "hatch" or "view".
[[nodiscard]] std::optional<CurveTag> curveTagOf(const AppRecord& record);
[[nodiscard]] std::optional<HatchTag> hatchTagOf(const AppRecord& record);
[[nodiscard]] std::optional<ViewLink> viewLinkOf(const AppRecord& record);

}  // namespace detail
}  // namespace torv::kest::drawing
