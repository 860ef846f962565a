#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "xact_fixtures.hpp"

// A drawing file "d.kxcad" in a fresh working folder: "Sheet1" with a title
// block and the view "Front" at (100, 100), scale 1, of a 100 x 40 block
// (lines "bottom", "right", "top", "left") with two holes of radius 5
// ("hole" round (0, 0), "hole2" round (30, 0)) and a line "spoke" from
// (2, 0) to (2, -15); and a sheet "Bare" without a title block.
namespace torv::kest::script::testing {

inline std::string drawingFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline drawing::ViewCurves annotatedBlockCurves() {
  using math::Vector2;
  drawing::ViewCurves curves;
  auto add = [&](std::unique_ptr<engine::Entity> entity, const char* name) {
    curves.curves.push_back(std::move(entity));
    curves.tags.push_back(drawing::detail::CurveTag{name, false, false, 0, ""});
  };
  add(std::make_unique<engine::LineEntity>(Vector2{-50, -20}, Vector2{50, -20}), "bottom");
  add(std::make_unique<engine::LineEntity>(Vector2{50, -20}, Vector2{50, 20}), "right");
  add(std::make_unique<engine::LineEntity>(Vector2{50, 20}, Vector2{-50, 20}), "top");
  add(std::make_unique<engine::LineEntity>(Vector2{-50, 20}, Vector2{-50, -20}), "left");
  add(std::make_unique<engine::CircleEntity>(Vector2{0, 0}, 5.0), "hole");
  add(std::make_unique<engine::CircleEntity>(Vector2{30, 0}, 5.0), "hole2");
  add(std::make_unique<engine::LineEntity>(Vector2{2, 0}, Vector2{2, -15}), "spoke");
  curves.bounds = {{-50, -20}, {50, 20}};
  return curves;
}

struct AnnotatedDrawing : ReadersOneDesign {
  TempFolder folder;
  WorkingFolder working;
  std::filesystem::path path;

  explicit AnnotatedDrawing(const std::string& name)
      : folder("drawing-annotations-" + name), working(folder.path()), path(folder.path() / "d.kxcad") {
    auto made = drawing::DrawingFile::create(drawing::Standard::iso, {{"Sheet1", "A3", true}, {"Bare", "A4", false}});
    EXPECT_FALSE(core::isError(made));
    auto& file = core::valueOf(made);
    EXPECT_FALSE(core::isError(drawing::placeView(file, "Sheet1", "Front", {}, annotatedBlockCurves(), {100, 100}, {})));
    EXPECT_FALSE(core::isError(drawing::addTitleBlock(file, "Sheet1")));
    EXPECT_FALSE(core::isError(file.save(path)));
  }

  XactRun run(const std::string& script) { return xactRun(design, script); }

  // The script's output; a failed run is reported with its error.
  std::string printed(const std::string& script) {
    const auto r = run(script);
    EXPECT_TRUE(r.ok) << r.error;
    return r.output;
  }

  // What the call raises as the module's Error, run on the drawing.
  std::string refusal(const std::string& call) {
    return printed("try:\n    " + call + "\n    print('no error')\nexcept q.Error as e:\n    print(e)\n");
  }

  [[nodiscard]] std::string bytes() const { return drawingFileBytes(path); }

  [[nodiscard]] drawing::DrawingFile reopened() const {
    auto opened = drawing::DrawingFile::open(path);
    EXPECT_FALSE(core::isError(opened));
    return std::move(core::valueOf(opened));
  }
};

}  // namespace torv::kest::script::testing
