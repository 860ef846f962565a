/*
 * Shades a placed view, and here always refuses, with a message that quotes the view's name,
 * whatever the design and resolution.
 */
#include "torv/drawing/view_services.hpp"

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/record_tags.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {

core::Result<ShadedPicture> shadeView(const model::Design&, const PlacedView& view, int) {
  return core::refused("the view " + core::quoted(view.name) + " shows nothing to shade");
}

}  // namespace torv::kest::drawing
