#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "torv/dwg/xdata_app.hpp"

// The base of the library's entity classes. Entities are plain value records
// in the units of the DXF format (each field holds one group code's value;
// angles of arcs, text and shapes in degrees); references to tables and
// styles are names. They do nothing but tell their kind and copy themselves.
namespace kdraw {

// The kind numbers that kind() returns. They are dense from 0 to 34; the
// writer and the bridge switch on them, so they never change.
namespace entitykind {
inline constexpr std::int32_t line = 0, point = 1, circle = 2, arc = 3, lwPolyline = 4, text = 5, insert = 6,
                              ellipse = 7, ray = 8, xline = 9, polyline = 10, face3d = 11, solid = 12, spline = 13,
                              mtext = 14, attDef = 15, attrib = 16, dimension = 17, hatch = 18, leader = 19,
                              mline = 20, multiLeader = 21, wipeout = 22, image = 23, region = 24, tolerance = 25,
                              table = 26, viewport = 27, mesh = 28, solid3d = 29, body = 30, shape = 31,
                              surface = 32, light = 33, section = 34;
}  // namespace entitykind

// The part common to all entities. Copying is for the classes: a copy of
// the base alone would slice, so callers copy through clone().
struct Entity {
  virtual ~Entity();
  [[nodiscard]] virtual std::int32_t kind() const noexcept = 0;
  // A deep copy of the same class that keeps the handle; a caller that
  // needs a new identity sets the copy's handle itself.
  [[nodiscard]] virtual std::unique_ptr<Entity> clone() const = 0;

  std::uint64_t handle = 0;  // 0: none yet
  std::string layer = "0";
  // 256 by layer, 0 by block, 1 to 255 the palette; 0 when a true colour is set.
  std::int32_t colorIndex = 256;
  // Flag (1 when an RGB colour is set), red, green, blue.
  std::array<std::uint8_t, 4> trueColor{};
  std::string linetype = "ByLayer";
  double linetypeScale = 1.0;
  std::int32_t lineweight = -1;  // hundredths of a millimetre; -1 by layer, -2 by block, -3 default
  bool paperSpace = false;
  double thickness = 0.0;
  // Empty or "BYLAYER" by layer, "BYBLOCK" by block, "GLOBAL", or a
  // material's name; compared without regard to case. While a DXF file is
  // read it may be the byte 0x01 and the material's hexadecimal handle,
  // which the reader names once it has read the whole file.
  std::string material;
  std::vector<XdataApp> xdata;  // by application, in file order

 protected:
  Entity() = default;
  Entity(const Entity&) = default;
  Entity(Entity&&) = default;
  Entity& operator=(const Entity&) = default;
  Entity& operator=(Entity&&) = default;
};

// Every entity class derives through this template with itself and its kind
// number, which gives it kind() and clone().
template <class T, std::int32_t K>
struct EntityBase : Entity {
  [[nodiscard]] std::int32_t kind() const noexcept override { return K; }
  [[nodiscard]] std::unique_ptr<Entity> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

}  // namespace kdraw
