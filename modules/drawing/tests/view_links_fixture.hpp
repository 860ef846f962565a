#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature_type.hpp"

// Design files, drawings with linked views and a folder to keep them in.
namespace torv::kest::drawing::view_links_test {

namespace fs = std::filesystem;

class ViewLinksFolder {
 public:
  ViewLinksFolder() {
    path_ = fs::temp_directory_path() / ("torv_view_links_" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~ViewLinksFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A design with a fixed identifier; the description tells its versions apart.
inline std::unique_ptr<model::Design> viewLinksDesign(const std::string& identifier, const std::string& version) {
  auto design = std::make_unique<model::Design>(model::featureRegistry());
  design->identifier = identifier;
  design->properties.description = version;
  // A view shows bodies: one small block gives every view something to draw.
  auto block = geom::makeBox(geom::Frame{}, 10, 5, 2);
  EXPECT_FALSE(core::isError(block));
  if (!core::isError(block)) EXPECT_FALSE(core::isError(design->addBody(design->root, core::valueOf(block), "Block")));
  return design;
}

// Saves the design there and returns the stamp its file carries.
inline std::string viewLinksSaveDesign(const model::Design& design, const fs::path& path) {
  fs::create_directories(path.parent_path());
  auto saved = model::saveDesign(design, path, model::SaveOptions{});
  EXPECT_FALSE(core::isError(saved)) << core::errorOf(saved).message;
  auto stamp = model::readDesignStamp(path);
  EXPECT_FALSE(core::isError(stamp));
  return core::isError(stamp) ? std::string() : core::valueOf(stamp).stamp;
}

// A file whose manifest reads as a design but which does not load.
inline void viewLinksWriteBrokenDesign(const fs::path& path, const std::string& identifier) {
  model::ZipWriter zip;
  zip.add("manifest.json", R"({"format": 1, "design": ")" + identifier + R"(", "stamp": "s-broken"})");
  const auto bytes = zip.finish();
  ASSERT_TRUE(bytes.has_value());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                              static_cast<std::streamsize>(bytes->size()));
}

inline DrawingFile viewLinksDrawing(int sheets = 1) {
  std::vector<SheetSpec> specs;
  for (int i = 1; i <= sheets; ++i) specs.push_back({"Sheet" + std::to_string(i), "A4", false});
  auto made = DrawingFile::create(Standard::iso, specs);
  EXPECT_FALSE(core::isError(made));
  return std::move(core::valueOf(made));
}

inline void viewLinksPlace(DrawingFile& file, const std::string& name, const ViewLink& link,
                           const std::string& sheet = "Sheet1") {
  const auto definition = definitionFromJson(link.definition);
  ASSERT_TRUE(definition.has_value());
  auto placed = placeView(file, sheet, name, *definition, ViewCurves{}, {100, 100}, link);
  ASSERT_FALSE(core::isError(placed)) << core::errorOf(placed).message;
}

inline ViewLink viewLinksLink(const std::string& design, const std::string& designId, const std::string& stamp) {
  ViewLink link;
  link.design = design;
  link.designId = designId;
  link.definition = R"({"toEye": [0, -1, 0], "up": [0, 0, 1], "style": "visible"})";
  link.stamp = stamp;
  return link;
}

// Saved and opened again, so what is tested is what a file keeps.
inline DrawingFile viewLinksReopen(const DrawingFile& file, const fs::path& path) {
  auto saved = file.save(path);
  EXPECT_FALSE(core::isError(saved)) << core::errorOf(saved).message;
  auto opened = DrawingFile::open(path);
  EXPECT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
  if (core::isError(opened)) return DrawingFile();
  return std::move(core::valueOf(opened));
}

}  // namespace torv::kest::drawing::view_links_test
