/*
 * Reads the LTYPE and STYLE tables into the drawing's linetypes and text styles, and settles which
 * text style or shape file each complex linetype element draws with. Each table has one reader
 * object: start clears the record, take files each group-code pair, and apply writes the record
 * out, all driven by readRecordTable. A linetype element's 340 style handle is queued in the
 * thread's read state with the linetype name and element index, while the STYLE reader fills the
 * handle maps. resolveLinetypeElementStyles joins the two, so it must run after both tables are
 * read.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dxf_tables.hpp"
#include "torv/engine/dxf_read_state.hpp"

// The LTYPE and STYLE tables, and the element styles of complex linetypes
// that wait for both.
namespace torv::io::dxf {
namespace {

class LinetypeRecordReader {
 public:
  explicit LinetypeRecordReader(engine::Drawing& drawing) : drawing_(drawing) {}

  // One reader serves every record of its table because start empties all six fields before each
  // record.
  void start() {
    name_.clear();
    description_.clear();
    handle_.clear();
    dashes_.clear();
    elements_.clear();
    styleReferences_.clear();
  }

  // Pairs after a 49 describe the newest dash's element, so element codes before the first 49 have
  // no element and are dropped. Example: after the third 49, a 340 is queued against element index
  // 2.
  void take(const GroupCodePair& pair) {
    switch (pair.code) {
      case 2: name_ = pair.value; return;
      case 3: description_ = pair.value; return;
      case 5: handle_ = pair.value; return;
      case 49:
        // Every dash has an element; only its element codes make it more
        // than a plain dash.
        dashes_.push_back(toReal(pair.value));
        elements_.push_back(engine::LinetypeElement{.scale = 1.0});
        return;
      default: break;
    }
    if (elements_.empty()) return;
    engine::LinetypeElement& element = elements_.back();
    switch (pair.code) {
      case 74: element.flags = toInt(pair.value); break;
      case 75: element.shape = toInt(pair.value); break;
      case 46: element.scale = toReal(pair.value); break;
      case 50: element.rotation = toReal(pair.value); break;
      case 44: element.x = toReal(pair.value); break;
      case 45: element.y = toReal(pair.value); break;
      case 9: element.text = pair.value; break;
      case 340: styleReferences_.emplace_back(elements_.size() - 1, pair.value); break;
      default: break;
    }
  }

  // Elements are kept only when one has non-zero 74 flags; otherwise the linetype is a plain dash
  // list and its elements are cleared. The handle-to-name entry is written before the
  // ByLayer/ByBlock check, so those names still resolve from a handle even though they are never
  // defined.
  void apply() {
    DxfReadState& state = readState();
    const bool complex =
        std::any_of(elements_.begin(), elements_.end(), [](const auto& element) { return element.flags != 0; });
    if (complex) {
      // Each queued reference carries its element index, so resolution can find the element again
      // after define has stored the list.
      for (auto& [index, handle] : styleReferences_) {
        state.pendingLinetypeElementStyles.push_back({name_, index, std::move(handle)});
      }
    } else {
      elements_.clear();
    }
    if (!handle_.empty() && !name_.empty()) state.linetypeNamesByHandle[handle_] = name_;
    if (name_.empty() || engine::isByLayerOrByBlock(name_)) return;
    drawing_.linetypes.define(name_, std::move(description_), dashes_, std::move(elements_));
  }

 private:
  engine::Drawing& drawing_;
  std::string name_;
  std::string description_;
  std::string handle_;
  std::vector<double> dashes_;
  std::vector<engine::LinetypeElement> elements_;
  std::vector<std::pair<std::size_t, std::string>> styleReferences_;
};

// One STYLE record as read; 41 defaults to 1.0 so a record without it keeps a normal width.
struct TextStyleRecordFields {
  std::string name;
  std::string fontFile;
  std::string bigFontFile;
  std::string handle;
  double height = 0;
  double widthFactor = 1.0;
  double obliqueAngle = 0;  // degrees, as written
  std::int32_t styleFlags = 0;
  std::int32_t generationFlags = 0;
};

class TextStyleRecordReader {
 public:
  explicit TextStyleRecordReader(engine::Drawing& drawing) : drawing_(drawing) {}

  void start() { fields_ = TextStyleRecordFields{}; }

  void take(const GroupCodePair& pair) {
    switch (pair.code) {
      case 2: fields_.name = pair.value; break;
      case 3: fields_.fontFile = pair.value; break;
      case 4: fields_.bigFontFile = pair.value; break;
      case 5: fields_.handle = pair.value; break;
      case 40: fields_.height = toReal(pair.value); break;
      case 41: fields_.widthFactor = toReal(pair.value); break;
      case 50: fields_.obliqueAngle = toReal(pair.value); break;
      // Only the low three bits are kept; apply reads bit 1 as a shape file and bit 4 as vertical.
      case 70: fields_.styleFlags = toInt(pair.value) & 7; break;
      // Also three bits; apply reads 2 as backward and 4 as upside down.
      case 71: fields_.generationFlags = toInt(pair.value) & 7; break;
      default: break;
    }
  }

  void apply() {
    DxfReadState& state = readState();
    // A record with bit 1 set names a shape file: it is added to the drawing's list only once, and
    // it is mapped by handle so that a linetype element's 340 can name it.
    if ((fields_.styleFlags & 1) != 0 && !fields_.fontFile.empty()) {
      auto& files = drawing_.shapeFiles;
      if (std::find(files.begin(), files.end(), fields_.fontFile) == files.end()) files.push_back(fields_.fontFile);
      if (!fields_.handle.empty()) state.shapeFilesByHandle[fields_.handle] = fields_.fontFile;
    }
    if (!fields_.handle.empty() && !fields_.name.empty()) state.textStyleNamesByHandle[fields_.handle] = fields_.name;
    if (fields_.name.empty()) return;
    // An existing style of the same name is updated rather than duplicated; a null from add leaves
    // the record unapplied.
    engine::TextStyle* style = drawing_.textStyles.findByName(fields_.name);
    if (style == nullptr) style = drawing_.textStyles.add(fields_.name);
    if (style == nullptr) return;
    // Font files overwrite only when given, but height, width, angle and the flags are always
    // replaced, so missing codes reset them to the defaults of TextStyleRecordFields.
    if (!fields_.fontFile.empty()) style->fontFile = fields_.fontFile;
    if (!fields_.bigFontFile.empty()) style->bigFontFile = fields_.bigFontFile;
    style->height = fields_.height;
    style->widthFactor = fields_.widthFactor;
    style->obliqueAngle = fields_.obliqueAngle;
    style->vertical = (fields_.styleFlags & 4) != 0;
    style->backward = (fields_.generationFlags & 2) != 0;
    style->upsideDown = (fields_.generationFlags & 4) != 0;
  }

 private:
  engine::Drawing& drawing_;
  TextStyleRecordFields fields_;
};

}  // namespace

bool readLinetypeTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair) {
  LinetypeRecordReader reader(drawing);
  return readRecordTable(in, pair, "LTYPE", reader);
}

bool readTextStyleTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair) {
  TextStyleRecordReader reader(drawing);
  return readRecordTable(in, pair, "STYLE", reader);
}

// For each queued reference, a text style name for the handle wins over a shape file, and a handle
// found in neither leaves the element's style unchanged. A linetype that is missing, or has no
// element at the index, is skipped. The elements are copied, edited and handed back through
// setElements rather than edited in place.
void resolveLinetypeElementStyles(engine::Drawing& drawing) {
  const DxfReadState& state = readState();
  for (const PendingLinetypeElementStyle& pending : state.pendingLinetypeElementStyles) {
    engine::Linetype* linetype = drawing.linetypes.findByName(pending.linetypeName);
    if (linetype == nullptr || pending.elementIndex >= linetype->elements.size()) continue;
    std::vector<engine::LinetypeElement> elements = linetype->elements;
    if (const auto style = state.textStyleNamesByHandle.find(pending.styleHandle);
        style != state.textStyleNamesByHandle.end()) {
      elements[pending.elementIndex].style = style->second;
    } else if (const auto file = state.shapeFilesByHandle.find(pending.styleHandle);
               file != state.shapeFilesByHandle.end()) {
      elements[pending.elementIndex].style = file->second;
    }
    linetype->setElements(std::move(elements));
  }
}

}  // namespace torv::io::dxf
