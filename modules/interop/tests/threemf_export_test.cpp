/*
 * Tests 3MF export by writing a Design into a scratch folder, opening the package with
 * core::zip::Reader, and checking the XML text of its entries. The model entry is checked by its
 * exact start and end and by counts of elements, which pins down the escaping of names, the
 * material and object ids, the component transforms and the build item. The other tests cover
 * gathering colours into one list of base materials, sharing one object for a component placed
 * twice, unit conversion, and the refusals for bad options, empty designs and an unwritable path.
 */
#include "torv/interop/threemf_export.hpp"

#include <fstream>
#include <iterator>

#include "fixtures.hpp"
#include "torv/core/zip.hpp"

namespace torv::kest::interop {
namespace {

namespace fs = std::filesystem;
using model::ComponentId;
using model::Design;
using testing::cube;
using testing::expectRefusal;
using testing::ok;
using testing::placedComponent;
using testing::ScratchFolder;
using testing::text;

// Loads the whole package into memory and reads one entry of at most 1 << 26 bytes; a missing
// entry returns a marker text, so the failing EXPECT shows which entry was absent.
std::string entry(const fs::path& package, const std::string& name) {
  std::ifstream in(package, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  core::zip::Reader reader(bytes);
  EXPECT_TRUE(reader.isOpen());
  const auto read = reader.read(name, 1 << 26);
  if (!read) return "(missing " + name + ")";
  return {read->begin(), read->end()};
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character past each match, so overlapping occurrences are counted too.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ThreeMfExport, SingleCubeInTheRoot) {
  Design d(model::featureRegistry());
  // A name with &, double quotes and an apostrophe: the expected title escapes & and " but keeps
  // the apostrophe.
  d.findComponent(d.root)->name = "Tom & \"Jerry's\"";
  (void)ok(d.addBody(d.root, cube(10), "A<B>"));
  ScratchFolder folder;
  const MeshExportReport report = ok(export3mf(d, folder / "cube.3mf", {}));
  EXPECT_EQ(report.triangles, 12u);
  EXPECT_EQ(report.bodies, 1);
  EXPECT_EQ(report.files, std::vector<fs::path>{folder / "cube.3mf"});
  EXPECT_FALSE(fs::exists(folder / "cube.3mf.part"));
  const std::string model = entry(folder / "cube.3mf", "3D/3dmodel.model");
  // rfind starting at 0 can only match at position 0, so this checks that the model text begins
  // exactly so.
  EXPECT_EQ(model.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" xml:lang=\"en-US\" "
                        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
                        " <metadata name=\"Application\">Quorvane</metadata>\n"
                        " <metadata name=\"Title\">Tom &amp; &quot;Jerry's&quot;</metadata>\n"
                        " <resources>\n  <basematerials id=\"1\">\n"
                        "   <base name=\"AEB8C6\" displaycolor=\"#AEB8C6FF\"/>\n  </basematerials>\n"
                        "  <object id=\"2\" type=\"model\" name=\"A&lt;B&gt;\" pid=\"1\" pindex=\"0\">\n",
                        0),
            0u)
      << model;
  // The cube's corners are shared, so there are 8 vertices for its 12 triangles.
  EXPECT_EQ(count(model, "<vertex "), 8u);
  EXPECT_EQ(count(model, "<triangle "), 12u);
  // The root component becomes object 3, wrapping body object 2 with an identity transform: nine
  // rotation numbers, then three translation numbers.
  const std::string tail = "  <object id=\"3\" type=\"model\" name=\"Tom &amp; &quot;Jerry's&quot;\">\n"
                           "   <components>\n"
                           "    <component objectid=\"2\" transform=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>\n"
                           "   </components>\n  </object>\n </resources>\n <build>\n  <item objectid=\"3\"/>\n"
                           " </build>\n</model>\n";
  // Guards the substr below against a model text shorter than the tail.
  ASSERT_GE(model.size(), tail.size());
  EXPECT_EQ(model.substr(model.size() - tail.size()), tail);
  EXPECT_EQ(entry(folder / "cube.3mf", "_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
            " <Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
            "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
            "</Relationships>\n");
  // Only checks that the content types entry declares the model extension.
  EXPECT_NE(entry(folder / "cube.3mf", "[Content_Types].xml").find("<Default Extension=\"model\""), std::string::npos);
}

TEST(ThreeMfExport, PlacementsColoursAndUnits) {
  Design d(model::featureRegistry());
  model::Material steel;
  steel.name = "Steel";
  steel.colour = 0x102030;
  (void)ok(d.putMaterial(steel));
  // The 1e-13 in the translation is expected to come out as 0, and 25.4 mm as 1 in the inch
  // transform.
  const ComponentId part = placedComponent(d, "Part", math::Matrix4::translation({25.4, 1e-13, 0}));
  // The part takes the Steel material, whose colour 0x102030 should become the base named
  // "102030".
  d.findComponent(part)->material = "Steel";
  (void)ok(d.addBody(part, cube(25.4), "Block"));
  (void)ok(d.placeComponent(d.root, part, {}));
  const model::BodyId red = ok(d.addBody(d.root, cube(5), "Red"));
  // The two red bodies are expected to share one base material entry instead of each getting their
  // own.
  d.findBody(red)->look.rgb = 0xFF0000;
  const model::BodyId red2 = ok(d.addBody(d.root, cube(5, {10, 0, 0}), "Red too"));
  d.findBody(red2)->look.rgb = 0xFF0000;
  (void)ok(d.addBody(d.newComponent("Loose"), cube(1), "Loose"));
  ScratchFolder folder;
  MeshOptions options;
  // In inches the 25.4 mm block becomes a mesh with a corner at 1 1 1.
  options.unit = "in";
  const MeshExportReport report = ok(export3mf(d, folder / "a.3mf", options));
  EXPECT_EQ(report.bodies, 4);
  EXPECT_EQ(report.triangles, 48u);
  const std::string model = entry(folder / "a.3mf", "3D/3dmodel.model");
  EXPECT_NE(model.find("<model unit=\"inch\""), std::string::npos);
  // Root bodies first in the design's order: red, red, then the part's steel, then the loose default.
  EXPECT_NE(model.find("   <base name=\"FF0000\" displaycolor=\"#FF0000FF\"/>\n"
                       "   <base name=\"102030\" displaycolor=\"#102030FF\"/>\n"
                       "   <base name=\"AEB8C6\" displaycolor=\"#AEB8C6FF\"/>\n"),
            std::string::npos)
      << model;
  // Both red bodies point to the first base, index 0.
  EXPECT_EQ(count(model, "pindex=\"0\""), 2u);
  // The block takes its component's Steel, the second base, index 1.
  EXPECT_NE(model.find("name=\"Block\" pid=\"1\" pindex=\"1\""), std::string::npos);
  EXPECT_NE(model.find("<vertex x=\"1\" y=\"1\" z=\"1\"/>"), std::string::npos);
  // The part once as an object, placed twice by the root; the loose body is referenced by nothing.
  EXPECT_EQ(count(model, "<mesh>"), 4u);
  EXPECT_NE(model.find("transform=\"1 0 0 0 1 0 0 0 1 1 0 0\"/>\n    <component objectid=\"6\" "
                       "transform=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>"),
            std::string::npos)
      << model;
  // The part's object 6 appears in both placements, and nothing refers to object 5.
  EXPECT_EQ(count(model, "objectid=\"6\""), 2u);
  EXPECT_EQ(count(model, "objectid=\"5\""), 0u);
}

TEST(ThreeMfExport, Refusals) {
  ScratchFolder folder;
  Design d(model::featureRegistry());
  // Only the lower-case short names are accepted, so "MM", "inch" and "foot" are refused along
  // with "yd".
  for (const char* unit : {"MM", "inch", "foot", "yd"}) {
    MeshOptions options;
    options.unit = unit;
    expectRefusal(export3mf(d, folder / "a.3mf", options), core::code::refused,
                  core::quoted(unit) + " is not a unit a mesh is written in (mm, cm, m, in, ft).");
  }
  MeshOptions steep;
  // An angle just over 90 degrees is outside the range the message gives.
  steep.angle = 90.5;
  expectRefusal(export3mf(d, folder / "a.3mf", steep), core::code::refused,
                "A mesh's deviation is 0 (automatic) or more, and its angle more than 0 and at most 90 degrees.");
  // An empty design is refused, and so is one whose only body sits in a component that is never
  // placed.
  expectRefusal(export3mf(d, folder / "a.3mf", {}), core::code::refused,
                "There is nothing to export: the design has no body.");
  (void)ok(d.addBody(d.newComponent("Loose"), cube(1), "Loose"));
  expectRefusal(export3mf(d, folder / "a.3mf", {}), core::code::refused,
                "There is nothing to export: the design has no body.");
  (void)ok(d.addBody(d.root, cube(1), "Box"));
  const fs::path nowhere = folder / "missing" / "a.3mf";
  // A missing folder gives writeFailed, and no file appears at the scratch folder's "a.3mf" after
  // any refusal.
  expectRefusal(export3mf(d, nowhere, {}), core::code::writeFailed,
                "The 3MF file " + text(nowhere) + " could not be written.");
  EXPECT_FALSE(fs::exists(folder / "a.3mf"));
}

}  // namespace
}  // namespace torv::kest::interop
