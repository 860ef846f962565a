/*
 * Reads a STEP or IGES file into a Model of parts, assemblies and root instances. readFile holds
 * the exchange lock for the whole read and loads the file into a fresh XCAF document. For a STEP
 * file, it refuses any point too far out before the transfer. ModelReader then walks from the free
 * shapes down through assembly components. It stores each part and assembly once, keyed by label
 * entry, and turns a component that leads back into an assembly still being read into a refusal.
 * Each part carries a name, a colour, face colours and, when asked, a healed or sewn body.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <type_traits>

#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Message_ProgressRange.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <ShapeFix_Solid.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <UnitsMethods_LengthUnit.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include "exchange_read.hpp"
#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "single_or_compound.hpp"
#include "step_document.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/iges.hpp"
#include "torv/geom/step.hpp"

namespace torv::geom::step {
namespace {

using core::refused;

// Raised when a component leads back to an assembly still being read.
struct AssemblyCycle {};

// The name is written as UTF-8 into a buffer one byte longer than its C-string length, then cut at
// the first null. A label with no name gives an empty string.
std::string labelName(const TDF_Label& label) {
  Handle(TDataStd_Name) attribute;
  if (!label.FindAttribute(TDataStd_Name::GetID(), attribute)) return {};
  const TCollection_ExtendedString& text = attribute->Get();
  std::string buffer(static_cast<std::size_t>(text.LengthOfCString()) + 1, '\0');
  Standard_PCharacter out = buffer.data();
  text.ToUTF8CString(out);
  return buffer.substr(0, buffer.find('\0'));
}

// Channels are read as sRGB. A NaN becomes 0, and each channel is clamped to 0..1, rounded to
// 0..255 and packed red first. For example, (1, 0.5, 0) gives 255, 128 and 0, which is 0xFF8000.
std::uint32_t packedColor(const Quantity_Color& color) {
  double rgb[3] = {0, 0, 0};
  color.Values(rgb[0], rgb[1], rgb[2], Quantity_TOC_sRGB);
  std::uint32_t packed = 0;
  for (double channel : rgb) {
    const double clamped = std::isnan(channel) ? 0.0 : std::clamp(channel, 0.0, 1.0);
    packed = (packed << 8) | static_cast<std::uint32_t>(std::round(clamped * 255));
  }
  return packed;
}

// The entry text is the map key, so a label reached twice resolves to the same index.
std::string entryOf(const TDF_Label& label) {
  TCollection_AsciiString entry;
  TDF_Tool::Entry(label, entry);
  return entry.ToCString();
}

// Shells of the sewn shape, then each free face wrapped in a shell of its own.
std::vector<TopoDS_Shell> shellsOf(const TopoDS_Shape& sewn) {
  std::vector<TopoDS_Shell> shells;
  for (TopExp_Explorer it(sewn, TopAbs_SHELL); it.More(); it.Next()) shells.push_back(TopoDS::Shell(it.Current()));
  BRep_Builder builder;
  // Faces already inside a shell are excluded, so they are not wrapped a second time.
  for (TopExp_Explorer it(sewn, TopAbs_FACE, TopAbs_SHELL); it.More(); it.Next()) {
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    builder.Add(shell, it.Current());
    shells.push_back(shell);
  }
  return shells;
}

bool isAcceptedSolid(const TopoDS_Shape& solid) {
  // A shell that is valid but closed the wrong way is also rejected, by requiring positive volume.
  if (solid.IsNull() || !BRepCheck_Analyzer(solid, true).IsValid()) return false;
  GProp_GProps props;
  BRepGProp::VolumeProperties(solid, props);
  return props.Mass() > 0;
}

// Every shell must become an accepted solid. Otherwise the result is null and the caller tries the
// next tolerance.
TopoDS_Shape sewOnce(const TopoDS_Shape& shape, double tolerance) {
  BRepBuilderAPI_Sewing sewing(tolerance, true, true, true, false);
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) sewing.Add(it.Current());
  sewing.Perform(Message_ProgressRange());
  const std::vector<TopoDS_Shell> shells = shellsOf(sewing.SewedShape());
  if (shells.empty()) return {};
  std::vector<TopoDS_Shape> solids;
  for (const auto& shell : shells) {
    TopoDS_Shape solid = ShapeFix_Solid().SolidFromShell(shell);
    if (!isAcceptedSolid(solid)) return {};
    solids.push_back(solid);
  }
  return occt::singleOrCompound(solids);
}

// Null when no try gives valid solids of positive volume.
TopoDS_Shape sewIntoSolids(const TopoDS_Shape& shape, double size) {
  // Tolerances scale with size, tightest first, with a floor of 1e-7. For example, a size of 200
  // tries 2e-5, 2e-4 and 2e-3, while a size of 0.01 tries 1e-7 all three times.
  for (double factor : {1e-7, 1e-6, 1e-5}) {
    TopoDS_Shape solids = sewOnce(shape, std::max(size * factor, 1e-7));
    if (!solids.IsNull()) return solids;
  }
  return {};
}

// Every face's tag set with one same colour; none when a face differs or has none.
std::optional<std::uint32_t> commonColor(const std::vector<SubshapeTag>& tags) {
  // An empty list also gives none, since common is never set.
  std::optional<std::uint32_t> common;
  for (const auto& tag : tags) {
    if (!tag || !tag->rgb || (common && *common != *tag->rgb)) return std::nullopt;
    common = tag->rgb;
  }
  return common;
}

class ModelReader {
 public:
  ModelReader(const Handle(TDocStd_Document)& doc, bool heal, bool sew)
      : shapes_(XCAFDoc_DocumentTool::ShapeTool(doc->Main())),
        colors_(XCAFDoc_DocumentTool::ColorTool(doc->Main())), heal_(heal), sew_(sew) {}

  // model_ is moved out, so a reader serves one read. Each root's placement comes from its own
  // free label.
  Model read() {
    TDF_LabelSequence free;
    shapes_->GetFreeShapes(free);
    for (int i = 1; i <= free.Length(); ++i) {
      Instance root = instanceOf(free(i));
      root.placement = toMatrix(XCAFDoc_ShapeTool::GetLocation(free(i)).Transformation());
      model_.roots.push_back(root);
    }
    return std::move(model_);
  }

 private:
  Instance instanceOf(const TDF_Label& label) {
    Instance instance;
    if (XCAFDoc_ShapeTool::IsAssembly(label)) {
      instance.assembly = assemblyIndex(label);
    } else {
      instance.part = partIndex(label);
    }
    return instance;
  }

  std::int32_t assemblyIndex(const TDF_Label& label) {
    const std::string entry = entryOf(label);
    // An entry found while still open means a component leads back into this assembly, and reading
    // on would never end. An entry found closed is shared, and its index is reused.
    if (auto found = assemblyOf_.find(entry); found != assemblyOf_.end()) {
      if (open_.count(entry) != 0) throw AssemblyCycle{};
      return found->second;
    }
    // The index is reserved and the entry marked open before the components are read, so nested
    // references see both.
    const auto index = static_cast<std::int32_t>(model_.assemblies.size());
    assemblyOf_[entry] = index;
    open_.insert(entry);
    model_.assemblies.push_back({labelName(label), {}});
    std::vector<Instance> components;
    TDF_LabelSequence children;
    XCAFDoc_ShapeTool::GetComponents(label, children, false);
    for (int i = 1; i <= children.Length(); ++i) {
      TDF_Label referred;
      // A component whose referred shape cannot be found is skipped.
      if (!XCAFDoc_ShapeTool::GetReferredShape(children(i), referred)) continue;
      Instance component = instanceOf(referred);
      // Placement and name come from the component label, so two uses of one part can differ in
      // both.
      component.placement = toMatrix(XCAFDoc_ShapeTool::GetLocation(children(i)).Transformation());
      component.name = labelName(children(i));
      components.push_back(std::move(component));
    }
    open_.erase(entry);
    // Stored after the loop: reading the components may have grown the list.
    model_.assemblies[static_cast<std::size_t>(index)].components = std::move(components);
    return index;
  }

  template <class Source>
  std::optional<std::uint32_t> colorOf(const Source& source) const {
    Quantity_Color color;
    // The surface colour wins, and the generic colour is the fallback.
    if (colors_->GetColor(source, XCAFDoc_ColorSurf, color) || colors_->GetColor(source, XCAFDoc_ColorGen, color)) {
      return packedColor(color);
    }
    return std::nullopt;
  }

  std::vector<SubshapeTag> faceTagsOf(const TopoDS_Shape& shape, std::optional<std::uint32_t> partColor) const {
    const TopTools_IndexedMapOfShape faces = occt::indexedFaces(shape);
    std::vector<SubshapeTag> tags(static_cast<std::size_t>(faces.Extent()));
    bool any = false;
    for (int i = 1; i <= faces.Extent(); ++i) {
      const auto color = colorOf(faces(i));
      // A face with no colour, or with the part's own colour, needs no tag. Tag i - 1 belongs to
      // face i of the one-based map.
      if (!color || color == partColor) continue;
      tags[static_cast<std::size_t>(i - 1)] = SubshapeColor{0, *color};
      any = true;
    }
    // Emptying the list lets the caller test for tags with one emptiness check.
    if (!any) tags.clear();
    return tags;
  }

  // Healing is kept only when it succeeds. Sewing applies only to a body that is not a solid, and
  // it uses the bounding-box diagonal as size, or 1.0 for empty bounds. A failed sewing leaves the
  // body as it was.
  Body repaired(Body body) const {
    if (heal_) {
      auto healed = body.healed();
      if (!core::isError(healed)) body = core::valueOf(healed);
    }
    if (sew_ && body.kind() != Body::Kind::solid) {
      const math::Bounds3 bounds = body.bounds();
      const double size = bounds.isEmpty() ? 1.0 : (bounds.max - bounds.min).length();
      const TopoDS_Shape solids = sewIntoSolids(body.shape(), size);
      if (!solids.IsNull()) body = Body(solids);
    }
    return body;
  }

  std::int32_t partIndex(const TDF_Label& label) {
    const std::string entry = entryOf(label);
    // A part reached again through another component reuses its index, so it is read, healed and
    // stored once.
    if (auto found = partOf_.find(entry); found != partOf_.end()) return found->second;
    const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
    Part part{labelName(label), Body(shape), colorOf(label)};
    std::vector<SubshapeTag> tags = faceTagsOf(shape, part.color);
    const bool tagged = !tags.empty();
    // Face tags go on before repair, so healing and sewing work on the tagged body.
    if (tagged) part.body = part.body.withFaceTags(tags);
    part.body = repaired(part.body);
    // A part with no colour of its own, whose faces all share one colour, takes that colour and
    // drops its face tags.
    if (!part.color && tagged) {
      if (auto common = commonColor(tags)) {
        part.color = common;
        part.body = part.body.withFaceTags({});
      }
    }
    const auto index = static_cast<std::int32_t>(model_.parts.size());
    partOf_[entry] = index;
    model_.parts.push_back(std::move(part));
    return index;
  }

  Handle(XCAFDoc_ShapeTool) shapes_;
  Handle(XCAFDoc_ColorTool) colors_;
  bool heal_ = false;
  bool sew_ = false;
  Model model_;
  std::map<std::string, std::int32_t> partOf_;
  std::map<std::string, std::int32_t> assemblyOf_;
  // Assemblies whose components are being read.
  std::set<std::string> open_;
};

// Beyond this, in the file's own units, a coordinate is no real place: the
// kernel's healing can spend many minutes on geometry that far out.
constexpr double kFarthestCoordinate = 1e10;

// NaN and infinities fail isfinite, so they also count as unreal.
bool isRealCoordinate(double value) { return std::isfinite(value) && std::abs(value) <= kFarthestCoordinate; }

std::string pointText(const StepGeom_CartesianPoint& point) {
  std::string text = "(";
  // At most three coordinates are printed, and a negative count prints "()".
  const int count = std::clamp(point.NbCoordinates(), 0, 3);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += ", ";
    text += core::numberText(point.CoordinatesValue(i));
  }
  return text + ")";
}

// The first Cartesian point of the loaded file with a coordinate that is not
// a real place, as text; checked before the transfer, which would heal it.
std::optional<std::string> unrealPoint(const Handle(Interface_InterfaceModel)& model) {
  // Only Cartesian points are examined, and the first with an unreal value among its first three
  // coordinates is reported. A null model passes.
  if (model.IsNull()) return std::nullopt;
  for (int i = 1; i <= model->NbEntities(); ++i) {
    const auto point = Handle(StepGeom_CartesianPoint)::DownCast(model->Value(i));
    if (point.IsNull()) continue;
    const int count = std::clamp(point->NbCoordinates(), 0, 3);
    for (int k = 1; k <= count; ++k) {
      if (!isRealCoordinate(point->CoordinatesValue(k))) return pointText(*point);
    }
  }
  return std::nullopt;
}

template <class Reader>
std::optional<core::Error> refusedBeforeTransfer(Reader& reader, const std::string& shown) {
  // Only STEP readers are checked, so an IGES read always goes on to the transfer.
  if constexpr (std::is_same_v<Reader, STEPCAFControl_Reader>) {
    if (auto point = unrealPoint(reader.Reader().Model())) {
      return refused("The STEP file " + shown + " holds a point that is not a real place: " + *point + ".");
    }
  }
  return std::nullopt;
}

template <class Reader>
core::Result<Model> readFile(Exchange format, const std::filesystem::path& file, const ReadOptions& options) {
  const std::string shown = core::platform::pathText(file);
  const std::string operation = operationName(format);
  // Healing an IGES file also sews its faces into solids.
  const bool sew = format == Exchange::iges && options.heal;
  // The lock covers the walk of the document too, since the exchange session and application are
  // shared process-wide.
  std::lock_guard<std::mutex> lock(exchangeMutex());
  return occt::guarded<Model>(operation, [&]() -> core::Result<Model> {
    Doc doc;
    if (doc.handle().IsNull()) return occt::kernelError(operation, "no document");
    XCAFDoc_DocumentTool::SetLengthUnit(doc.handle(), options.lengthUnit, UnitsMethods_LengthUnit_Millimeter);
    Reader reader;
    // The modes are set before ReadFile, so colours and names reach the document and layers do
    // not.
    reader.SetColorMode(true);
    reader.SetNameMode(true);
    reader.SetLayerMode(false);
    if (reader.ReadFile(file.string().c_str()) != IFSelect_RetDone) return cannotRead(format, file);
    if (auto refusal = refusedBeforeTransfer(reader, shown)) return *refusal;
    Handle(TDocStd_Document) target = doc.handle();  // the reader takes a mutable handle
    occt::ProgressRun run(options.progress);
    const bool transferred = reader.Transfer(target, run.range());
    // Cancellation is checked before the transfer result, so a stopped transfer reads as cancelled
    // rather than unreadable.
    if (run.cancelled()) return core::Error(core::code::cancelled, operation + " cancelled");
    if (!transferred) return cannotRead(format, file);
    try {
      Model model = ModelReader(doc.handle(), options.heal, sew).read();
      if (model.roots.empty()) return refused(std::string("No shapes in ") + kindName(format) + " file " + shown + ".");
      return model;
    } catch (const AssemblyCycle&) {
      return refused(std::string("The assemblies of ") + kindName(format) + " file " + shown +
                     " refer back to themselves.");
    }
  });
}

}  // namespace

const char* kindName(Exchange format) { return format == Exchange::step ? "STEP" : "IGES"; }

std::string operationName(Exchange format) { return std::string(kindName(format)) + " read"; }

core::Error cannotRead(Exchange format, const std::filesystem::path& file) {
  return refused(std::string("Cannot read ") + kindName(format) + " file " + core::platform::pathText(file) + ".");
}

core::Result<Model> readHere(Exchange format, const std::filesystem::path& file, const ReadOptions& options) {
  // Any format other than step is read as IGES.
  if (format == Exchange::step) return readFile<STEPCAFControl_Reader>(format, file, options);
  return readFile<IGESCAFControl_Reader>(format, file, options);
}

core::Result<Model> read(const std::filesystem::path& file, const ReadOptions& options) {
  // The IGES read below takes the same path with the IGES format.
  return readInChild(Exchange::step, file, options);
}

}  // namespace torv::geom::step

namespace torv::geom::iges {

core::Result<step::Model> read(const std::filesystem::path& file, const step::ReadOptions& options) {
  return step::readInChild(step::Exchange::iges, file, options);
}

}  // namespace torv::geom::iges
