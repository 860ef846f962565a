/*
 * Holds a fixed table of built-in materials, turns each row into a Material and gathers them into
 * one library that is built once and shared. Each row lists its physical values in
 * materialValueTable order, with NaN where a value is absent, so materialOf copies only the given
 * values and leaves the rest empty. builtInMaterialLibrary builds the library on its first call.
 * materialLibraries builds the program-wide catalog on its first call, with that library as its
 * first entry, so libraries added later sit after it.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include "torv/model/material_library.hpp"

// The library that every running program has, and the catalogue built on it.
namespace torv::kest::model {
namespace {

// A quiet NaN works as the "absent" marker because std::isnan detects it, while comparing with ==
// would never match it.
constexpr double kAbsent = std::numeric_limits<double>::quiet_NaN();

// One material: the eight physical values in the order of materialValueTable
// (kAbsent where a value is not given), then the look.
struct BuiltInMaterial {
  const char* name;
  const char* category;
  // Keeps one slot per materialValueTable row, since materialOf reads this array at the table's
  // positions.
  double values[8];
  // Packed as 0xRRGGBB, the same layout that colourText writes and the JSON reader builds.
  std::uint32_t colour;
  double metalness;
  double roughness;
};

// A one-character name keeps the table rows readable; each _ in a row is the NaN marker.
constexpr double _ = kAbsent;

// clang-format off
constexpr BuiltInMaterial kBuiltInMaterials[] = {
    {"Steel", "Metal", {7850, 200, 0.29, _, _, 12, 50, 490}, 0x8C9198, 1, 0.45},
    {"Stainless Steel", "Metal", {8000, 193, 0.29, _, _, 17, 16, 500}, 0xC2C6CA, 1, 0.35},
    {"Cast Iron", "Metal", {7200, 110, 0.26, _, _, 11, 46, 460}, 0x5E6064, 1, 0.7},
    {"Aluminium", "Metal", {2700, 69, 0.33, _, _, 23, _, 900}, 0xCDD1D6, 1, 0.4},
    {"Brass", "Metal", {8500, 100, 0.34, _, _, 20, 115, 380}, 0xC8A24A, 1, 0.35},
    {"Bronze", "Metal", {8800, 110, 0.34, _, _, 18, _, 380}, 0xA9743A, 1, 0.45},
    {"Copper", "Metal", {8960, 117, 0.34, _, _, 17, 390, 385}, 0xC57A4E, 1, 0.35},
    {"Titanium", "Metal", {4500, 105, 0.34, _, _, 8.6, 17, 520}, 0x9A9CA0, 1, 0.45},
    {"Steel S235 / A36", "Metal", {7850, 200, 0.29, 235, 400, 12, 50, 490}, 0x8C9198, 1, 0.5},
    {"Alloy Steel 4140 (annealed)", "Metal", {7850, 205, 0.29, 415, 655, 12.2, 42, 475}, 0x7E848C, 1, 0.45},
    {"Stainless Steel 304", "Metal", {8000, 193, 0.29, 215, 505, 17.3, 16.2, 500}, 0xC2C6CA, 1, 0.35},
    {"Stainless Steel 316", "Metal", {8000, 193, 0.29, 205, 515, 16, 16.3, 500}, 0xBEC2C7, 1, 0.35},
    {"Aluminium 6061-T6", "Metal", {2700, 68.9, 0.33, 276, 310, 23.6, 167, 896}, 0xCDD1D6, 1, 0.4},
    {"Aluminium 7075-T6", "Metal", {2810, 71.7, 0.33, 503, 572, 23.4, 130, 960}, 0xC4C8CE, 1, 0.4},
    {"Titanium Ti-6Al-4V", "Metal", {4430, 113.8, 0.34, 880, 950, 8.6, 6.7, 526}, 0x9A9CA0, 1, 0.45},
    {"ABS", "Plastic", {1040, 2.3, 0.35, 40, _, 90, 0.17, _}, 0xE6E2D6, 0, 0.5},
    {"PLA", "Plastic", {1240, 3.5, 0.36, 60, _, 68, 0.13, _}, 0xE9E9E4, 0, 0.45},
    {"PETG", "Plastic", {1270, 2.1, _, 50, _, _, _, _}, 0xDDE6EA, 0, 0.35},
    {"Nylon 6/6", "Plastic", {1140, 2.8, 0.39, _, _, 80, 0.25, _}, 0xECE8DC, 0, 0.55},
    {"Polycarbonate", "Plastic", {1200, 2.4, 0.37, 62, _, 65, 0.2, 1200}, 0xDCE4EA, 0, 0.25},
    {"Acetal (POM)", "Plastic", {1410, 2.9, 0.35, 65, _, 110, _, _}, 0xF2F0E8, 0, 0.45},
    {"Polypropylene", "Plastic", {905, 1.5, 0.42, 33, _, _, _, _}, 0xEDEDE8, 0, 0.5},
    {"HDPE", "Plastic", {955, 1, _, 26, _, _, _, _}, 0xF0F0EC, 0, 0.55},
    {"Acrylic (PMMA)", "Plastic", {1180, 3, 0.37, 70, _, 70, 0.19, _}, 0xE4EEF2, 0, 0.15},
    {"PTFE", "Plastic", {2200, 0.5, 0.46, _, _, _, 0.25, _}, 0xF6F6F4, 0, 0.4},
    {"Rubber", "Plastic", {1100, _, _, _, _, _, _, _}, 0x2B2B2D, 0, 0.9},
    {"Oak", "Wood", {750, 11, _, _, _, _, _, _}, 0xB08A57, 0, 0.75},
    {"Beech", "Wood", {720, 14, _, _, _, _, _, _}, 0xCFA36E, 0, 0.75},
    {"Birch", "Wood", {650, 14, _, _, _, _, _, _}, 0xDCC39A, 0, 0.75},
    {"Pine", "Wood", {500, 9, _, _, _, _, _, _}, 0xE2C48D, 0, 0.8},
    {"Plywood", "Wood", {600, _, _, _, _, _, _, _}, 0xD3B27E, 0, 0.8},
    {"MDF", "Wood", {750, _, _, _, _, _, _, _}, 0xB9966A, 0, 0.85},
};
// clang-format on

Material materialOf(const BuiltInMaterial& row) {
  // Starts from a default Material, so every value not copied below keeps its default.
  Material m;
  m.name = row.name;
  m.category = row.category;
  // Each non-NaN value is written through the table row's pointer to member. Rubber, for example,
  // gives only its first value, so only the first field is set.
  for (std::size_t i = 0; i < materialValueTable.size(); ++i)
    if (!std::isnan(row.values[i])) m.*materialValueTable[i].field = row.values[i];
  m.colour = row.colour;
  m.metalness = row.metalness;
  m.roughness = row.roughness;
  return m;
}

// The materials need no check: each row above satisfies checkMaterial.
MaterialLibrary makeBuiltInLibrary() {
  MaterialLibrary library;
  library.name = "Quorvane Materials";
  // Rows are appended in table order, and that is the order in which a search within this library
  // meets them.
  for (const BuiltInMaterial& row : kBuiltInMaterials) library.materials.push_back(materialOf(row));
  return library;
}

}  // namespace

// A function-local static is initialised once, on the first call, and C++ makes that
// initialisation thread safe; every later call returns the same object.
const MaterialLibrary& builtInMaterialLibrary() {
  static const MaterialLibrary library = makeBuiltInLibrary();
  return library;
}

MaterialCatalog& materialLibraries() {
  // The catalog starts with a copy of the built-in library as its first entry. findMaterial
  // searches from the last library back, so a material in a library added later wins over a
  // built-in one of the same name.
  static MaterialCatalog catalog{{builtInMaterialLibrary()}};
  return catalog;
}

}  // namespace torv::kest::model
