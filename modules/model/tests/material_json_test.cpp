/*
 * Tests for turning one Material into nlohmann ordered JSON and back: which members are read and
 * checked, the refusal text for bad values, the fixed order and number form used when writing, and
 * how a colour becomes "#RRGGBB" text. A written material must read back equal.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fixtures.hpp"
#include "torv/model/material_json.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using MaterialJson = nlohmann::ordered_json;

// Includes a negative expansion, a lowercase colour and an unknown member, which is read past and
// is not written back.
MaterialJson steelJson() {
  return MaterialJson::parse(R"({"name": "Steel", "category": "Metal", "density": 7850, "poissons_ratio": 0.29,
    "thermal_expansion": -3, "color": "#a1b2c3", "metalness": 1, "roughness": 0.45, "unknown": [1, 2]})");
}

TEST(MaterialJson, ReadsAndWritesBackInItsOwnOrder) {
  const Material m = ok(materialFromJson(steelJson()));
  EXPECT_EQ(m.name, "Steel");
  EXPECT_EQ(m.density, 7850.0);
  EXPECT_EQ(m.thermalExpansion, -3.0);
  EXPECT_FALSE(m.youngsModulus);
  EXPECT_EQ(m.colour, 0xA1B2C3u);
  // Writing uses a fixed member order, writes numbers as doubles (7850.0), writes the colour in
  // upper case, and leaves out absent values such as Young's modulus.
  EXPECT_EQ(materialToJson(m).dump(),
            R"({"name":"Steel","category":"Metal","density":7850.0,"poissons_ratio":0.29,)"
            R"("thermal_expansion":-3.0,"color":"#A1B2C3","metalness":1.0,"roughness":0.45})");
  EXPECT_EQ(ok(materialFromJson(materialToJson(m))), m);
}

TEST(MaterialJson, DefaultsAndNullValues) {
  // A null density reads as absent. A missing colour, metalness and roughness take the defaults,
  // which are always written, unlike absent optional values.
  const Material m = ok(materialFromJson(MaterialJson::parse(R"({"name": "Felt", "density": null})")));
  EXPECT_FALSE(m.density);
  EXPECT_EQ(m.colour, 0xB4B8BEu);
  EXPECT_EQ(materialToJson(m).dump(), R"({"name":"Felt","color":"#B4B8BE","metalness":0.0,"roughness":0.5})");
}

TEST(MaterialJson, RefusalsNameTheMaterialAndTheValue) {
  const struct {
    const char* json;
    const char* says;
  } cases[] = {
      {R"([1])", "A material must be an object with a name"},
      {R"({"name": ""})", "A material needs a name"},
      {R"({"name": 4})", "A material needs a name"},
      {R"({"category": "x"})", "A material needs a name"},
      {R"({"name": "M", "category": 1})", "Material \"M\": the category must be text"},
      {R"({"name": "M", "youngs_modulus": "200"})", "Material \"M\": the Young's modulus must be a number"},
      {R"({"name": "M", "color": "a1b2c3"})", "Material \"M\": the colour must be written \"#RRGGBB\""},
      {R"({"name": "M", "color": "#a1b2c"})", "Material \"M\": the colour must be written \"#RRGGBB\""},
      {R"({"name": "M", "color": "#a1b2cg"})", "Material \"M\": the colour must be written \"#RRGGBB\""},
      {R"({"name": "M", "color": 11711154})", "Material \"M\": the colour must be written \"#RRGGBB\""},
      {R"({"name": "M", "metalness": null})", "Material \"M\": the metalness must be a number"},
      {R"({"name": "M", "roughness": "0.5"})", "Material \"M\": the roughness must be a number"},
      {R"({"name": "M", "density": 0})", "Material \"M\": the density must be above zero"},
      {R"({"name": "M", "poissons_ratio": -1})", "Material \"M\": Poisson's ratio must be above -1 and at most 0.5"},
      {R"({"name": "M", "metalness": 1.5})", "Material \"M\": the metalness must be from 0 to 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    expectRefusal(materialFromJson(MaterialJson::parse(c.json)), core::code::refused, c.says);
  }
}

TEST(MaterialJson, ColourTextIsSixUpperCaseDigits) {
  EXPECT_EQ(colourText(0), "#000000");
  EXPECT_EQ(colourText(0xA1B2C3), "#A1B2C3");
  // Only the low 24 bits are printed, so higher bits are dropped.
  EXPECT_EQ(colourText(0x12A1B2C3), "#A1B2C3");
}

}  // namespace
}  // namespace torv::kest::model
