/*
 * Tests checkMaterial against a steel-like baseline. A valid material comes back equal to what
 * went in, even at boundary values. Each refusal case spoils one or two fields of a fresh copy and
 * expects the refused code with a message that quotes the material's name.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

Material steel() {
  Material m;
  m.name = "Steel";
  m.density = 7850;
  m.poissonsRatio = 0.3;
  m.yieldStrength = 250;
  m.ultimateStrength = 400;
  m.thermalExpansion = -1;  // any sign
  return m;
}

TEST(CheckMaterial, AValidMaterialComesBackUnchanged) {
  Material m = steel();
  // Yield equal to ultimate and a Poisson's ratio of exactly 0.5 must both pass, because the
  // limits are "at most", not "below".
  m.yieldStrength = 400;  // equal to the ultimate strength
  m.poissonsRatio = 0.5;
  EXPECT_EQ(std::get<0>(checkMaterial(m)), m);
}

TEST(CheckMaterial, Refusals) {
  const struct {
    void (*spoil)(Material&);
    const char* says;
  } cases[] = {
      {[](Material& m) { m.name.clear(); }, "A material needs a name"},
      {[](Material& m) { m.density = NAN; }, "Material \"Steel\": the density is not a number"},
      {[](Material& m) { m.youngsModulus = 0; }, "Material \"Steel\": the Young's modulus must be above zero"},
      {[](Material& m) { m.poissonsRatio = -1; }, "Material \"Steel\": Poisson's ratio must be above -1 and at most 0.5"},
      {[](Material& m) { m.specificHeat = INFINITY; }, "Material \"Steel\": the specific heat is not a number"},
      {[](Material& m) { m.yieldStrength = 401; }, "Material \"Steel\": the yield strength is above the ultimate strength"},
      {[](Material& m) { m.colour = 0x1000000; }, "Material \"Steel\": the colour must be 0xRRGGBB"},
      {[](Material& m) { m.metalness = NAN; }, "Material \"Steel\": the metalness must be from 0 to 1"},
      {[](Material& m) { m.roughness = 1.5; }, "Material \"Steel\": the roughness must be from 0 to 1"},
      {[](Material& m) { m.density = -1, m.roughness = 2; }, "Material \"Steel\": the density must be above zero"},
  };
  // The last case spoils both density and roughness but expects only the density message, so when
  // several checks fail the earliest one is the one reported. Infinity and NaN share the "is not a
  // number" wording.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Material m = steel();
    c.spoil(m);
    testing::expectRefusal(checkMaterial(m), core::code::refused, c.says);
  }
}

}  // namespace
}  // namespace torv::kest::model
