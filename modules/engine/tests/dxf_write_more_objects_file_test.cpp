/*
 * Builds one drawing that exercises the later OBJECTS steps together: a block reference with an
 * inverted four-point clip and one with a plain two-point clip, a group naming a real entity and
 * one naming an id no entity has, four images over two distinct paths, two materials, two visual
 * styles and a sun. The read-back helper writes it into a temporary folder and reports structural
 * or round-trip problems. The test then loads the same read_back_1.dxf itself and checks each kind
 * of object on the loaded drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "temp_folder.hpp"
#include "dxf_read_back.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/image.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;

using MoreObjectsFolder = testing::TempFolder;

// Every kind of object of the later OBJECTS steps at once, written, checked
// for structure and read back.
TEST(DxfWriteMoreObjects, ObjectsComeBackFromTheFile) {
  engine::Drawing d;
  auto block = std::make_unique<engine::Block>("Frame");
  auto edge = std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{20, 10});
  edge->handle = 0x900;  // block entities keep the handle they are given
  block->addEntity(std::move(edge));
  d.blocks.insert(std::move(block));
  auto reference = std::make_unique<engine::BlockReferenceEntity>();
  reference->blockName = "Frame";
  // Four corners with clipInverted set; the loaded reference must keep both the flag and all four
  // points.
  reference->clipBoundary = {{2, 2}, {6, 2}, {6, 5}, {2, 5}};
  reference->clipInverted = true;
  d.addEntity(std::move(reference));
  auto plain = std::make_unique<engine::BlockReferenceEntity>();
  plain->blockName = "Frame";
  // Two points only and not inverted, so the second reference checks that such a boundary comes
  // back with exactly two points and the flag off.
  plain->clipBoundary = {{1, 1}, {3, 4}};
  d.addEntity(std::move(plain));
  const std::uint64_t kept =
      d.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}))->id;
  // addEntity returns the added entity, whose id becomes the only member of the starred group.
  d.groups.add("*G1")->addMember(kept);
  // No entity carries this id, so the loaded Gone group may be dropped or come back empty; the
  // check after loading accepts either.
  d.groups.add("Gone")->addMember(kept + 1000);
  // The same path three times and another once, so the repeated stem plan needs distinct
  // dictionary names while every entity keeps its own path.
  for (const char* path : {"C:/img/plan.png", "D:/other/plan.png", "C:/img/plan.png", "C:/img/plan.png"}) {
    d.addEntity(std::make_unique<engine::ImageEntity>(path, math::Vector2{0, 0}, 4.0, 3.0));
  }
  d.materials.resize(2);
  d.materials[0].name = "steel";
  d.materials[1].name = "Brass";
  d.visualStyles.resize(2);
  d.visualStyles[0].name = "*Shaded";
  d.visualStyles[1].name = "Realistic";
  for (auto& style : d.visualStyles) style.fillDefaults();
  d.sun = engine::Sun{};
  d.sun->on = true;
  d.sun->intensity = 0.75;

  MoreObjectsFolder folder;
  // The helper writes the drawing, checks the file's structure and loads it again, returning one
  // message per problem; an empty list means the round trip held.
  const std::vector<std::string> problems = testing::dxfReadBackProblems(d, folder.path());
  EXPECT_TRUE(problems.empty()) << problems.front();
  engine::Drawing read;
  // loadDxf returns an empty string on success; read_back_1.dxf is the file the helper left in the
  // folder.
  ASSERT_EQ(loadDxf(read, folder.path() / "read_back_1.dxf"), "");

  const engine::Group* starred = read.groups.find("*G1");
  ASSERT_NE(starred, nullptr);
  EXPECT_EQ(starred->members.size(), 1u);
  const engine::Group* gone = read.groups.find("Gone");
  // Whether a group whose only member is missing is kept at all is left open; if it is kept, it
  // must have no members.
  if (gone != nullptr) EXPECT_TRUE(gone->members.empty());
  std::vector<std::string> materials;
  for (const engine::Material& material : read.materials) materials.push_back(material.name);
  // Sorted first, so the check does not depend on the order in which materials are read.
  std::sort(materials.begin(), materials.end());
  EXPECT_EQ(materials, (std::vector<std::string>{"Brass", "steel"}));
  ASSERT_EQ(read.visualStyles.size(), 2u);
  EXPECT_EQ(read.visualStyles[0].name, "*Shaded");
  ASSERT_TRUE(read.sun);
  EXPECT_TRUE(read.sun->on);
  EXPECT_EQ(read.sun->intensity, 0.75);
  // No scales were set, so the loaded list must equal whatever a fresh drawing holds by default.
  EXPECT_EQ(read.annotationScales, d.annotationScales);

  std::vector<const engine::BlockReferenceEntity*> references;
  std::vector<std::string> imagePaths;
  // Entities are gathered in file order, which the checks below expect to match the order they
  // were added.
  for (const auto& entity : read.entities()) {
    if (entity->type() == engine::EntityType::BlockReference) {
      references.push_back(static_cast<const engine::BlockReferenceEntity*>(entity.get()));
    } else if (entity->type() == engine::EntityType::Image) {
      imagePaths.push_back(static_cast<const engine::ImageEntity&>(*entity).filePath);
    }
  }
  ASSERT_EQ(references.size(), 2u);
  // The first reference is the inverted one; its boundary must come back as the four stored
  // corners.
  EXPECT_TRUE(references[0]->clipInverted);
  EXPECT_EQ(references[0]->clipBoundary.size(), 4u);
  EXPECT_FALSE(references[1]->clipInverted);
  EXPECT_EQ(references[1]->clipBoundary.size(), 2u);
  // Duplicates survive in order: each image keeps its own path even though the dictionary gives
  // the repeated stem distinct names.
  EXPECT_EQ(imagePaths, (std::vector<std::string>{"C:/img/plan.png", "D:/other/plan.png", "C:/img/plan.png",
                                                   "C:/img/plan.png"}));
}

}  // namespace
}  // namespace torv::io::dxf
