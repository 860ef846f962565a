#pragma once

#include <string_view>

#include "torv/core/result.hpp"
#include "torv/math/view_camera.hpp"
#include "torv/view/image_options.hpp"

// The words a user names a picture's view, style and section by. Each
// refuses (code 1) with a message that lists what it takes.
namespace torv::kest::view {

// "top", "bottom", "front", "back", "left", "right", "iso", "swiso", "seiso",
// "neiso" or "nwiso" in any case, or a direction "x,y,z".
[[nodiscard]] core::Result<math::ViewCamera> cameraNamed(std::string_view text);

// A style's word in any case; "shaded with edges" and "hidden_line" too.
[[nodiscard]] core::Result<Style> styleNamed(std::string_view text);

// "xy", "xz" or "yz", then if wanted "@" and the plane's distance from the
// origin in millimetres; a leading "-" cuts away the other side.
[[nodiscard]] core::Result<Section> sectionNamed(std::string_view text);

}  // namespace torv::kest::view
