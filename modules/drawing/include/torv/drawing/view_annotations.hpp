#pragma once

#include <memory>
#include <string>

#include "torv/drawing/placed_view.hpp"
#include "torv/math/bounds.hpp"

namespace torv::engine {
class Drawing;
class Entity;
class Layout;
class TextEntity;
}  // namespace torv::engine

// The captions of section and detail views, and the cutting lines and
// boundaries they draw on the views they were taken from. Each entity
// carries a record naming its view, so it can be found and redrawn.
namespace torv::kest::drawing {

class DrawingFile;

// `bounds`: the view's curves in view coordinates at model size.
void annotateSection(DrawingFile& file, engine::Layout& layout, const std::string& name,
                     const ViewDefinition& definition, math::Vector2 position, const math::Bounds2& bounds);
void annotateDetail(DrawingFile& file, engine::Layout& layout, const std::string& name,
                    const ViewDefinition& definition, math::Vector2 position, const math::Bounds2& bounds);
// On layer "KD_Annotation" with the next handle and a record of `kind`.
void addViewAnnotation(engine::Drawing& drawing, engine::Layout& layout, std::unique_ptr<engine::Entity> entity,
                       const std::string& kind, const std::string& viewName, const std::string& label);
// "2 : 1", "1 : 2", "1 : 3.33".
[[nodiscard]] std::string scaleText(double scale);
// 5 mm high, centred across, `vertical` 2 middle or 3 top.
[[nodiscard]] std::unique_ptr<engine::TextEntity> centredText(math::Vector2 point, const std::string& text,
                                                              int vertical);

}  // namespace torv::kest::drawing
