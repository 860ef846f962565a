#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include <BRepBuilderAPI_Transform.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_Static.hxx>
#include <Message_ProgressRange.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDataStd_Name.hxx>
#include <TopoDS_Iterator.hxx>
#include <UnitsMethods_LengthUnit.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include "exchange_read.hpp"
#include "occt_bridge.hpp"
#include "step_document.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/iges.hpp"
#include "torv/geom/step.hpp"

namespace torv::geom::step {
namespace {

using core::refused;

template <class Value>
struct UnitRow {
  double millimetres;
  Value value;
};

// The kernel's length-unit codes, which are also the STEP writer's unit choices.
constexpr std::array<UnitRow<int>, 9> kStepUnits{{{1, 2}, {10, 10}, {1000, 6}, {25.4, 1}, {304.8, 4},
                                                  {1000000, 7}, {0.001, 9}, {1609344, 5}, {0.0254, 8}}};
// The IGES unit names this kernel's "write.iges.unit" parameter accepts; it
// knows the inch only as "INCH" and would keep its previous unit for "IN".
constexpr std::array<UnitRow<const char*>, 10> kIgesUnits{
    {{1, "MM"}, {10, "CM"}, {1000, "M"}, {25.4, "INCH"}, {304.8, "FT"}, {1000000, "KM"}, {0.001, "UM"},
     {1609344, "MI"}, {0.0254, "MIL"}, {0.0000254, "UIN"}}};

// The first row within unit × 1e-9 of `unit`, else the millimetre row.
template <class Value, std::size_t N>
Value unitFor(const std::array<UnitRow<Value>, N>& table, double unit) {
  for (const auto& row : table) {
    if (std::fabs(row.millimetres - unit) < unit * 1e-9) return row.value;
  }
  return table.front().value;
}

// The kernel's WriteMode_StepSchema values: AP203 3, AP214 IS 4, AP242 DIS 5.
int stepSchema(std::int32_t schema) {
  switch (schema) {
    case 0: return 3;
    case 2: return 5;
    default: return 4;
  }
}

void setName(const TDF_Label& label, const std::string& name) {
  if (!name.empty()) TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), true));
}

Quantity_Color kernelColor(std::uint32_t c) {
  return Quantity_Color(((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, Quantity_TOC_sRGB);
}

// A compound of one child is that child, placed and oriented as in the compound.
// The null shape of an empty body stays null.
TopoDS_Shape unwrapCompound(TopoDS_Shape shape) {
  while (!shape.IsNull() && shape.ShapeType() == TopAbs_COMPOUND) {
    TopoDS_Iterator it(shape, true, true);
    if (!it.More()) break;
    TopoDS_Shape child = it.Value();
    it.Next();
    if (it.More()) break;
    shape = child;
  }
  return shape;
}

// The kernel's own test of what a location may hold: no scale, no mirror.
bool fitsALocation(const gp_Trsf& t) {
  return std::fabs(std::fabs(t.ScaleFactor()) - 1) <= TopLoc_Location::ScalePrec() && !t.IsNegative();
}

// `t` without its scale factor (its sign included): t(p) = s R p + d is
// this rigid part, R p + d, applied to s p.
gp_Trsf rigidPart(const gp_Trsf& t) {
  const gp_Mat r = t.HVectorialPart();
  const gp_XYZ d = t.TranslationPart();
  gp_Trsf rigid;
  rigid.SetValues(r(1, 1), r(1, 2), r(1, 3), d.X(), r(2, 1), r(2, 2), r(2, 3), d.Y(), r(3, 1), r(3, 2), r(3, 3),
                  d.Z());
  return rigid;
}

bool indexFits(std::int32_t index, std::size_t size) {
  return index >= -1 && (index < 0 || static_cast<std::size_t>(index) < size);
}

bool indexesFit(const Model& model) {
  const auto fits = [&](const Instance& i) {
    return indexFits(i.part, model.parts.size()) && indexFits(i.assembly, model.assemblies.size());
  };
  for (const auto& root : model.roots) {
    if (!fits(root)) return false;
  }
  for (const auto& assembly : model.assemblies) {
    for (const auto& component : assembly.components) {
      if (!fits(component)) return false;
    }
  }
  return true;
}

class DocumentFiller {
 public:
  DocumentFiller(const Handle(TDocStd_Document)& doc, const Model& model)
      : model_(model), shapes_(XCAFDoc_DocumentTool::ShapeTool(doc->Main())),
        colors_(XCAFDoc_DocumentTool::ColorTool(doc->Main())), partShapes_(model.parts.size()),
        partLabels_(model.parts.size()), partTrsf_(model.parts.size()),
        placedInGeometry_(model.parts.size(), false), assemblyLabels_(model.assemblies.size()),
        assemblyState_(model.assemblies.size(), 0) {}

  void fill(const std::string& rootName) {
    const std::vector<int> uses = partUses();
    for (std::size_t i = 0; i < model_.parts.size(); ++i) preparePart(i, uses[i] == 1);
    const std::vector<bool> placedAsIs = partsPlacedAsIs();
    for (std::size_t i = 0; i < model_.parts.size(); ++i) {
      if (uses[i] == 0 || placedAsIs[i]) partLabels_[i] = addPartLabel(i, partShapes_[i]);
    }
    for (std::size_t i = 0; i < model_.assemblies.size(); ++i) assemblyLabel(static_cast<std::int32_t>(i));
    addRoots(rootName);
    shapes_->UpdateAssemblies();
  }

 private:
  // 2 per component use, 1 per root use: exactly 1 means one root alone.
  std::vector<int> partUses() const {
    std::vector<int> uses(model_.parts.size(), 0);
    for (const auto& assembly : model_.assemblies) {
      for (const auto& c : assembly.components) {
        if (c.part >= 0) uses[static_cast<std::size_t>(c.part)] += 2;
      }
    }
    for (const auto& root : model_.roots) {
      if (root.part >= 0) uses[static_cast<std::size_t>(root.part)] += 1;
    }
    return uses;
  }

  const Instance& rootOf(std::size_t part) const {
    for (const auto& root : model_.roots) {
      if (root.part == static_cast<std::int32_t>(part)) return root;
    }
    return model_.roots.front();  // unreachable: a single use is a root's
  }

  // The part's shape without a location, its single root placement put into
  // the geometry.
  void preparePart(std::size_t i, bool singleRoot) {
    TopoDS_Shape shape = unwrapCompound(model_.parts[i].body.shape());
    if (singleRoot) {
      // First the shape's own location, then the root's placement.
      gp_Trsf t = toTrsf(rootOf(i).placement);
      t.Multiply(shape.Location().Transformation());
      shape.Location(TopLoc_Location());
      if (t.Form() != gp_Identity) shape = BRepBuilderAPI_Transform(shape, t, true).Shape();
      placedInGeometry_[i] = true;
    }
    partTrsf_[i] = shape.Location().Transformation();
    shape.Location(TopLoc_Location());
    partShapes_[i] = shape;
  }

  // Parts with at least one instance that a location can place. A part whose
  // every instance mirrors or scales is written only as its transformed
  // copies, so that it adds no free shape of its own.
  std::vector<bool> partsPlacedAsIs() const {
    std::vector<bool> asIs(placedInGeometry_);
    const auto look = [&](const Instance& instance, const gp_Trsf& place) {
      if (instance.part < 0) return;
      const auto i = static_cast<std::size_t>(instance.part);
      gp_Trsf t = place;
      t.Multiply(partTrsf_[i]);
      if (fitsALocation(t)) asIs[i] = true;
    };
    for (const auto& assembly : model_.assemblies) {
      for (const auto& c : assembly.components) look(c, toTrsf(c.placement));
    }
    for (const auto& root : model_.roots) look(root, toTrsf(root.placement));
    return asIs;
  }

  TDF_Label addPartLabel(std::size_t i, const TopoDS_Shape& shape) {
    const Part& part = model_.parts[i];
    const TDF_Label label = shapes_->AddShape(shape, false, true);
    setName(label, part.name);
    if (part.color) colors_->SetColor(label, kernelColor(*part.color), XCAFDoc_ColorGen);
    addFaceColors(label, shape, part.body.faceTags());
    return label;
  }

  // The part's geometry scaled by `factor` about the origin (mirrored through
  // it when negative), written once per part and factor.
  TDF_Label scaledPartLabel(std::size_t i, double factor) {
    const auto key = std::make_pair(i, factor);
    const auto found = scaledLabels_.find(key);
    if (found != scaledLabels_.end()) return found->second;
    gp_Trsf scale;
    scale.SetScale(gp_Pnt(0, 0, 0), factor);
    // The copy keeps the order of faces, so the face colours stay valid.
    const TDF_Label label = addPartLabel(i, BRepBuilderAPI_Transform(partShapes_[i], scale, true).Shape());
    scaledLabels_.emplace(key, label);
    return label;
  }

  void addFaceColors(const TDF_Label& label, const TopoDS_Shape& shape, const std::vector<SubshapeTag>& tags) {
    const TopTools_IndexedMapOfShape faces = occt::indexedFaces(shape);
    for (int j = 1; j <= faces.Extent() && static_cast<std::size_t>(j) <= tags.size(); ++j) {
      const SubshapeTag& tag = tags[static_cast<std::size_t>(j - 1)];
      if (!tag || !tag->rgb) continue;
      const TDF_Label face = shapes_->AddSubShape(label, faces(j));
      if (!face.IsNull()) colors_->SetColor(face, kernelColor(*tag->rgb), XCAFDoc_ColorSurf);
    }
  }

  // The child of an instance, or a null label; the placement of a part
  // follows the part's own transformation. A placement that mirrors or
  // scales, which no location can hold, goes into a copy of the part's
  // geometry, leaving its rigid part as the placement.
  TDF_Label childOf(const Instance& instance, gp_Trsf& place) {
    if (instance.part >= 0) {
      const auto i = static_cast<std::size_t>(instance.part);
      place.Multiply(partTrsf_[i]);
      if (fitsALocation(place)) return partLabels_[i];
      const double factor = place.ScaleFactor();
      place = rigidPart(place);
      return scaledPartLabel(i, factor);
    }
    if (instance.assembly >= 0) return assemblyLabel(instance.assembly);
    return {};
  }

  void addComponent(const TDF_Label& parent, const Instance& instance, gp_Trsf place) {
    const TDF_Label child = childOf(instance, place);
    if (child.IsNull()) return;
    setName(shapes_->AddComponent(parent, child, TopLoc_Location(place)), instance.name);
  }

  // A null label for an assembly met again while it is being made (a cycle).
  TDF_Label assemblyLabel(std::int32_t index) {
    const auto i = static_cast<std::size_t>(index);
    if (assemblyState_[i] == 2) return assemblyLabels_[i];
    if (assemblyState_[i] == 1) return {};
    assemblyState_[i] = 1;
    const TDF_Label label = shapes_->NewShape();
    setName(label, model_.assemblies[i].name);
    for (const auto& component : model_.assemblies[i].components) {
      addComponent(label, component, toTrsf(component.placement));
    }
    assemblyLabels_[i] = label;
    assemblyState_[i] = 2;
    return label;
  }

  bool rootsAreFreeShapes() const {
    for (const auto& root : model_.roots) {
      if (root.part < 0 || !placedInGeometry_[static_cast<std::size_t>(root.part)]) return false;
    }
    return true;
  }

  void addRoots(const std::string& rootName) {
    if (model_.roots.empty() || rootsAreFreeShapes()) return;
    const TDF_Label top = shapes_->NewShape();
    setName(top, rootName);
    for (const auto& root : model_.roots) {
      const bool placed = root.part >= 0 && placedInGeometry_[static_cast<std::size_t>(root.part)];
      addComponent(top, root, placed ? gp_Trsf() : toTrsf(root.placement));
    }
  }

  const Model& model_;
  Handle(XCAFDoc_ShapeTool) shapes_;
  Handle(XCAFDoc_ColorTool) colors_;
  std::vector<TopoDS_Shape> partShapes_;
  std::vector<TDF_Label> partLabels_;
  std::vector<gp_Trsf> partTrsf_;
  std::vector<bool> placedInGeometry_;
  // Copies of parts for instances that mirror or scale, by part and factor.
  std::map<std::pair<std::size_t, double>, TDF_Label> scaledLabels_;
  std::vector<TDF_Label> assemblyLabels_;
  // 0 not made, 1 being made, 2 made.
  std::vector<int> assemblyState_;
};

struct WriteFormat {
  Exchange exchange;
  const char* operation;  // "STEP write"
  const char* kind;       // "STEP"
};

// Fills a document and has `perform(doc, neighbour path)` write it beside the
// target, then moves the finished file over the target, so that a failed
// write leaves an existing file as it was.
template <class Perform>
core::Result<bool> writeFile(const std::filesystem::path& file, const Model& model, double unit,
                             const WriteFormat& format, Perform&& perform) {
  if (!indexesFit(model)) {
    return refused(std::string("the model for ") + format.kind +
                   " file has an instance of a part or assembly it does not hold");
  }
  // An empty part has no shape to write; the kernel would fail on it without
  // saying which part it was.
  for (const Part& part : model.parts) {
    if (part.body.isEmpty()) {
      return refused(std::string("the model for ") + format.kind + " file has a part with no shape: " +
                     core::quoted(part.name));
    }
  }
  const std::filesystem::path neighbour = core::platform::neighbourOf(file, ".part");
  std::lock_guard<std::mutex> lock(exchangeMutex());
  auto written = occt::guarded<bool>(format.operation, [&]() -> core::Result<bool> {
    Doc doc;
    if (doc.handle().IsNull()) return occt::kernelError(format.operation, "no document");
    XCAFDoc_DocumentTool::SetLengthUnit(doc.handle(), unit, UnitsMethods_LengthUnit_Millimeter);
    DocumentFiller(doc.handle(), model).fill(file.stem().string());
    if (!perform(doc.handle(), neighbour.string())) {
      return refused(std::string("Cannot write ") + format.kind + " file " + core::platform::pathText(file) + ".");
    }
    return true;
  });
  if (core::isError(written)) {
    std::error_code ignored;
    std::filesystem::remove(neighbour, ignored);
    return written;
  }
  auto moved = core::platform::moveOver(neighbour, file);
  // While its bytes stay as written, reading it back needs no reader process.
  if (!core::isError(moved)) rememberWritten(format.exchange, file);
  return moved;
}

}  // namespace

core::Result<bool> write(const std::filesystem::path& file, const Model& model, const WriteOptions& options) {
  return writeFile(file, model, options.unit, {Exchange::step, "STEP write", "STEP"},
                   [&](const Handle(TDocStd_Document)& doc, const std::string& path) {
                     // This kernel release takes the schema and unit only from its
                     // static parameters, read when the writer is made.
                     Interface_Static::SetIVal("write.step.schema", stepSchema(options.schema));
                     Interface_Static::SetIVal("write.step.unit", unitFor(kStepUnits, options.unit));
                     STEPCAFControl_Writer writer;
                     writer.SetColorMode(true);
                     writer.SetNameMode(true);
                     writer.SetLayerMode(false);
                     return writer.Perform(doc, path.c_str(), Message_ProgressRange());
                   });
}

}  // namespace torv::geom::step

namespace torv::geom::iges {

core::Result<bool> write(const std::filesystem::path& file, const step::Model& model, const WriteOptions& options) {
  return step::writeFile(file, model, options.unit, {step::Exchange::iges, "IGES write", "IGES"},
                         [&](const Handle(TDocStd_Document)& doc, const std::string& path) {
                           // Process-wide settings, read when the writer is made; they stay set.
                           Interface_Static::SetIVal("write.iges.brep.mode", options.brep ? 1 : 0);
                           Interface_Static::SetCVal("write.iges.unit", step::unitFor(step::kIgesUnits, options.unit));
                           Interface_Static::SetIVal("write.surfacecurve.mode", 0);
                           Interface_Static::SetCVal("write.iges.header.product", "Skelmar");
                           IGESCAFControl_Writer writer;
                           // This kernel release copies the product name into its
                           // header template once, when its IGES controller is set
                           // up; the writer's own header takes the name set above.
                           writer.Model()->ChangeGlobalSection().SetSendName(
                               new TCollection_HAsciiString(Interface_Static::CVal("write.iges.header.product")));
                           writer.SetColorMode(true);
                           writer.SetNameMode(true);
                           writer.SetLayerMode(false);
                           return writer.Perform(doc, path.c_str(), Message_ProgressRange());
                         });
}

}  // namespace torv::geom::iges
