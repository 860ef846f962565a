#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "entity_fields.hpp"
#include "torv/dwg/entity.hpp"
#include "torv/dwg/simple_entities.hpp"

// One table over the entity classes: each row makes an entity by default,
// checks its kind and its defaults, fills every field and checks that a
// clone is a deep copy. Rows for the other classes join the table.
namespace kdraw::testing {

namespace {

void expectPoint(const Point3& p, double x, double y, double z) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.z, z);
}
void expectOrigin(const Point3& p) { expectPoint(p, 0, 0, 0); }
void expectUpward(const Point3& normal) { expectPoint(normal, 0, 0, 1); }

// Each entity class gives four functions: its defaults checked, every field
// set away from its default, its fields as text, and a change deep inside
// one of its own lists (a no-op where it has none; the common part's
// extended data is changed for every class).

// LineEntity
void defaults(const LineEntity& e) {
  expectOrigin(e.start);
  expectOrigin(e.end);
}
void fill(LineEntity& e) {
  e.start = {1, 2, 3};
  e.end = {4, 5, 6};
}
Fields fields(const LineEntity& e) { return commonFields(e) << e.start << e.end; }
void changeOwnList(LineEntity&) {}

// PointEntity
void defaults(const PointEntity& e) { expectOrigin(e.position); }
void fill(PointEntity& e) { e.position = {7, 8, 9}; }
Fields fields(const PointEntity& e) { return commonFields(e) << e.position; }
void changeOwnList(PointEntity&) {}

// CircleEntity
void defaults(const CircleEntity& e) {
  expectOrigin(e.center);
  EXPECT_EQ(e.radius, 0.0);
  expectUpward(e.normal);
}
void fill(CircleEntity& e) {
  e.center = {1, 1, 1};
  e.radius = 2.5;
  e.normal = {0, 1, 0};
}
Fields fields(const CircleEntity& e) { return commonFields(e) << e.center << e.radius << e.normal; }
void changeOwnList(CircleEntity&) {}

// ArcEntity
void defaults(const ArcEntity& e) {
  expectOrigin(e.center);
  EXPECT_EQ(e.radius, 0.0);
  EXPECT_EQ(e.startAngle, 0.0);
  EXPECT_EQ(e.endAngle, 0.0);
  expectUpward(e.normal);
}
void fill(ArcEntity& e) {
  e.center = {3, 2, 1};
  e.radius = 4;
  e.startAngle = 30;
  e.endAngle = 270;
  e.normal = {0, 0, -1};
}
Fields fields(const ArcEntity& e) {
  return commonFields(e) << e.center << e.radius << e.startAngle << e.endAngle << e.normal;
}
void changeOwnList(ArcEntity&) {}

// TextEntity
void defaults(const TextEntity& e) {
  expectOrigin(e.insertionPoint);
  expectOrigin(e.alignmentPoint);
  EXPECT_EQ(e.text, "");
  EXPECT_EQ(e.height, 1.0);
  EXPECT_EQ(e.rotation, 0.0);
  EXPECT_EQ(e.widthFactor, 1.0);
  EXPECT_EQ(e.oblique, 0.0);
  EXPECT_EQ(e.generationFlags, 0);
  EXPECT_EQ(e.horizontalAlignment, 0);
  EXPECT_EQ(e.verticalAlignment, 0);
  EXPECT_EQ(e.style, "Standard");
  expectUpward(e.normal);
}
void fill(TextEntity& e) {
  e.insertionPoint = {1, 2, 0};
  e.alignmentPoint = {5, 2, 0};
  e.text = "Ma\xC3\x9F 1:50";
  e.height = 2.5;
  e.rotation = 45;
  e.widthFactor = 0.8;
  e.oblique = 15;
  e.generationFlags = 4;
  e.horizontalAlignment = 2;
  e.verticalAlignment = 3;
  e.style = "Notes";
  e.normal = {1, 0, 0};
}
Fields fields(const TextEntity& e) {
  Fields f = commonFields(e) << e.insertionPoint << e.alignmentPoint << e.text << e.height << e.rotation;
  return f << e.widthFactor << e.oblique << e.generationFlags << e.horizontalAlignment << e.verticalAlignment
           << e.style << e.normal;
}
void changeOwnList(TextEntity&) {}

// EllipseEntity
void defaults(const EllipseEntity& e) {
  expectOrigin(e.center);
  expectOrigin(e.majorAxis);
  EXPECT_EQ(e.ratio, 1.0);
  EXPECT_EQ(e.startParameter, 0.0);
  EXPECT_EQ(e.endParameter, 6.283185307179586);
  expectUpward(e.normal);
}
void fill(EllipseEntity& e) {
  e.center = {1, 2, 3};
  e.majorAxis = {10, 0, 0};
  e.ratio = 0.5;
  e.startParameter = 0.25;
  e.endParameter = 3.0;
  e.normal = {0, 1, 0};
}
Fields fields(const EllipseEntity& e) {
  return commonFields(e) << e.center << e.majorAxis << e.ratio << e.startParameter << e.endParameter << e.normal;
}
void changeOwnList(EllipseEntity&) {}

// RayEntity and XlineEntity
template <class T>
void defaultsOfRayLike(const T& e) {
  expectOrigin(e.basePoint);
  expectPoint(e.direction, 1, 0, 0);
}
void defaults(const RayEntity& e) { defaultsOfRayLike(e); }
void defaults(const XlineEntity& e) { defaultsOfRayLike(e); }
void fill(RayEntity& e) {
  e.basePoint = {1, 1, 0};
  e.direction = {0, 1, 0};
}
void fill(XlineEntity& e) {
  e.basePoint = {-1, 2, 0};
  e.direction = {0.6, 0.8, 0};
}
Fields fields(const RayEntity& e) { return commonFields(e) << e.basePoint << e.direction; }
Fields fields(const XlineEntity& e) { return commonFields(e) << e.basePoint << e.direction; }
void changeOwnList(RayEntity&) {}
void changeOwnList(XlineEntity&) {}

// Face3DEntity
void defaults(const Face3DEntity& e) {
  for (const Point3& corner : e.corners) expectOrigin(corner);
  EXPECT_EQ(e.invisibleEdges, 0);
}
void fill(Face3DEntity& e) {
  e.corners = {Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{1, 1, 0}, Point3{0, 1, 1}};
  e.invisibleEdges = 1 | 8;
}
Fields fields(const Face3DEntity& e) { return commonFields(e) << e.corners << e.invisibleEdges; }
void changeOwnList(Face3DEntity& e) { e.corners[3].z = 42; }

// SolidEntity
void defaults(const SolidEntity& e) {
  for (const Point3& corner : e.corners) expectOrigin(corner);
  EXPECT_FALSE(e.isTrace);
  expectUpward(e.normal);
}
void fill(SolidEntity& e) {
  e.corners = {Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{0, 2, 0}, Point3{2, 2, 0}};
  e.isTrace = true;
  e.normal = {0, 0, -1};
}
Fields fields(const SolidEntity& e) { return commonFields(e) << e.corners << e.isTrace << e.normal; }
void changeOwnList(SolidEntity& e) { e.corners[0].x = 42; }

// ToleranceEntity
void defaults(const ToleranceEntity& e) {
  EXPECT_EQ(e.dimStyle, "Standard");
  expectOrigin(e.insertionPoint);
  expectPoint(e.xAxis, 1, 0, 0);
  expectUpward(e.normal);
  EXPECT_EQ(e.text, "");
}
void fill(ToleranceEntity& e) {
  e.dimStyle = "ISO-25";
  e.insertionPoint = {5, 5, 0};
  e.xAxis = {0, 1, 0};
  e.normal = {0, 0, -1};
  e.text = "{\\Fgdt;j}%%v0.1";
}
Fields fields(const ToleranceEntity& e) {
  return commonFields(e) << e.dimStyle << e.insertionPoint << e.xAxis << e.normal << e.text;
}
void changeOwnList(ToleranceEntity&) {}

// ShapeEntity
void defaults(const ShapeEntity& e) {
  expectOrigin(e.insertionPoint);
  EXPECT_EQ(e.size, 1.0);
  EXPECT_EQ(e.name, "");
  EXPECT_EQ(e.number, 0);
  EXPECT_EQ(e.shapeFile, "");
  EXPECT_EQ(e.rotation, 0.0);
  EXPECT_EQ(e.widthFactor, 1.0);
  EXPECT_EQ(e.oblique, 0.0);
  expectUpward(e.normal);
}
void fill(ShapeEntity& e) {
  e.insertionPoint = {3, 4, 0};
  e.size = 2;
  e.name = "BOX";
  e.number = 133;
  e.shapeFile = "ltypeshp.shx";
  e.rotation = 90;
  e.widthFactor = 1.5;
  e.oblique = -10;
  e.normal = {0, 1, 0};
}
Fields fields(const ShapeEntity& e) {
  Fields f = commonFields(e) << e.insertionPoint << e.size << e.name << e.number << e.shapeFile;
  return f << e.rotation << e.widthFactor << e.oblique << e.normal;
}
void changeOwnList(ShapeEntity&) {}

// A row of the table, made from the overloads above for one class.
struct KindCase {
  const char* name;
  std::int32_t kind;  // as tabled
  std::unique_ptr<Entity> (*make)();
  void (*defaults)(const Entity&);
  void (*fill)(Entity&);
  std::string (*fields)(const Entity&);
  void (*changeOwnList)(Entity&);
};

template <class T>
KindCase row(const char* name, std::int32_t kind) {
  return {name,
          kind,
          [] { return std::unique_ptr<Entity>(std::make_unique<T>()); },
          [](const Entity& e) { defaults(static_cast<const T&>(e)); },
          [](Entity& e) { fill(static_cast<T&>(e)); },
          [](const Entity& e) { return fields(static_cast<const T&>(e)).text; },
          [](Entity& e) { changeOwnList(static_cast<T&>(e)); }};
}

const KindCase kindCases[] = {
    row<LineEntity>("LineEntity", 0),
    row<PointEntity>("PointEntity", 1),
    row<CircleEntity>("CircleEntity", 2),
    row<ArcEntity>("ArcEntity", 3),
    row<TextEntity>("TextEntity", 5),
    row<EllipseEntity>("EllipseEntity", 7),
    row<RayEntity>("RayEntity", 8),
    row<XlineEntity>("XlineEntity", 9),
    row<Face3DEntity>("Face3DEntity", 11),
    row<SolidEntity>("SolidEntity", 12),
    row<ToleranceEntity>("ToleranceEntity", 25),
    row<ShapeEntity>("ShapeEntity", 31),
};

void expectCommonDefaults(const Entity& e) {
  EXPECT_EQ(e.handle, 0u);
  EXPECT_EQ(e.layer, "0");
  EXPECT_EQ(e.colorIndex, 256);
  EXPECT_EQ(e.trueColor, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(e.linetype, "ByLayer");
  EXPECT_EQ(e.linetypeScale, 1.0);
  EXPECT_EQ(e.lineweight, -1);
  EXPECT_FALSE(e.paperSpace);
  EXPECT_EQ(e.thickness, 0.0);
  EXPECT_EQ(e.material, "");
  EXPECT_TRUE(e.xdata.empty());
}

void fillCommon(Entity& e) {
  e.handle = 0x1F4;
  e.layer = "Walls";
  e.colorIndex = 0;
  e.trueColor = {1, 0x12, 0x34, 0x56};
  e.linetype = "Dashed";
  e.linetypeScale = 2;
  e.lineweight = 35;
  e.paperSpace = true;
  e.thickness = 0.5;
  e.material = "Steel";
  XdataItem note;
  note.text = "note";
  XdataItem count;
  count.code = 1071;
  count.integer = 70000;
  e.xdata = {{"QUORVANE", {note, count}}, {"ACAD", {}}};
}

TEST(EntityKinds, EachClassHasItsKindDefaultsAndADeepClone) {
  for (const KindCase& c : kindCases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Entity> fresh = c.make();
    EXPECT_EQ(fresh->kind(), c.kind);
    expectCommonDefaults(*fresh);
    c.defaults(*fresh);

    std::unique_ptr<Entity> source = c.make();
    fillCommon(*source);
    c.fill(*source);
    const std::string filled = c.fields(*source);
    ASSERT_NE(filled, c.fields(*fresh));

    const std::unique_ptr<Entity> copy = source->clone();
    const Entity& copied = *copy;
    const Entity& original = *source;
    ASSERT_TRUE(typeid(copied) == typeid(original)) << typeid(copied).name();
    EXPECT_EQ(copy->kind(), c.kind);
    EXPECT_EQ(c.fields(*copy), filled);

    copy->layer = "Doors";
    copy->xdata[0].items[0].text = "changed";
    c.changeOwnList(*copy);
    EXPECT_EQ(c.fields(*source), filled);
    EXPECT_EQ(source->layer, "Walls");
    EXPECT_EQ(source->xdata[0].items[0].text, "note");

    // The copy lives on alone.
    const std::string changed = c.fields(*copy);
    source.reset();
    EXPECT_EQ(c.fields(*copy), changed);
  }
}

TEST(EntityKinds, EachTabledKindBelongsToOneClass) {
  bool seen[35] = {};
  for (const KindCase& c : kindCases) {
    ASSERT_GE(c.kind, 0);
    ASSERT_LT(c.kind, 35);
    EXPECT_FALSE(seen[c.kind]) << c.name;
    seen[c.kind] = true;
  }
}

}  // namespace
}  // namespace kdraw::testing
