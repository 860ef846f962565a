/*
 * Reads the VPORT, VIEW, UCS, APPID and BLOCK_RECORD tables. Each has a small reader whose start,
 * take and apply readRecordTable calls on a record's opening pair, on its other pairs, and on the
 * next code-0 pair. The reader holds one record at a time, and only apply writes anywhere.
 * Viewport and view records set the drawing's active view, variables and named views; UCS records
 * go to ucsList and names to appIds. Handles and block record settings are filed in the per-thread
 * reader state for later steps.
 */
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "dxf_tables.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/dxf_view_record.hpp"
#include "torv/engine/named_table.hpp"

// The VPORT, VIEW, UCS, APPID and BLOCK_RECORD tables.
namespace torv::io::dxf {
namespace {

// Converts degree values as written to radians: 90 becomes pi/2.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Only the first "*Active" record of a table describes the viewport in use;
// the others are the tiles of other viewport configurations.
class ViewportRecordReader {
 public:
  explicit ViewportRecordReader(engine::Drawing& drawing) : drawing_(drawing) {}

  // Each record starts from defaults, so nothing carries over from the previous record.
  void start() { record_ = Record{}; }

  void take(const GroupCodePair& pair) {
    engine::View& view = record_.view;
    // Converted for every pair, string groups included; only the real-valued cases use it.
    const double real = toReal(pair.value);
    switch (pair.code) {
      case 2: record_.name = pair.value; break;
      case 40:
        view.height = real;
        // Lets apply tell a missing group 40 from one written as 0.
        record_.heightGiven = true;
        break;
      case 41: view.aspect = real; break;
      case 12: view.centre.x = real; break;
      case 22: view.centre.y = real; break;
      case 17: view.target.x = real; break;
      case 27: view.target.y = real; break;
      case 37: view.target.z = real; break;
      case 16: view.direction.x = real; break;
      case 26: view.direction.y = real; break;
      case 36: view.direction.z = real; break;
      case 51: view.twist = real * kRadiansPerDegree; break;
      case 42: view.lensLength = real; break;
      case 43: view.frontClip = real; break;
      case 44: view.backClip = real; break;
      case 281: view.renderMode = toInt(pair.value); break;
      case 13: record_.snapBase.x = real; break;
      case 23: record_.snapBase.y = real; break;
      case 50:
        // Kept in the unit as written, unlike the twist above.
        record_.snapAngle = real;
        record_.snapAngleGiven = true;
        break;
      // Left at -1 when absent, so UCSVP is then not touched.
      case 65: record_.ucsPerViewport = toInt(pair.value); break;
      case 71: record_.viewMode = toInt(pair.value); break;
      case 348: record_.visualStyleHandle = pair.value; break;
      case 361: record_.sunHandle = pair.value; break;
      default: break;
    }
  }

  void apply() {
    // Only the first record named "*Active", compared without case, is applied; activeApplied_
    // skips every later one.
    if (activeApplied_ || !engine::equalsCaseFree(record_.name, "*Active")) return;
    DxfReadState& state = readState();
    // Both handles are stored even when empty, replacing anything earlier.
    state.activeSunHandle = record_.sunHandle;
    state.activeVisualStyleHandle = record_.visualStyleHandle;
    drawing_.setSnapBase(record_.snapBase);
    if (record_.snapAngleGiven) drawing_.setRealVariable("SNAPANG", record_.snapAngle);
    // Bit 8 of the view mode becomes UCSFOLLOW and is cleared from the stored view. A mode of 9
    // gives UCSFOLLOW 1, PERSPECTIVE 1 and view mode 1.
    drawing_.setIntVariable("UCSFOLLOW", (record_.viewMode & 8) != 0 ? 1 : 0);
    // The active view is replaced only when a positive height was given; the other settings apply
    // regardless.
    if (record_.heightGiven && record_.view.height > 0) {
      record_.view.viewMode = record_.viewMode & ~8;
      drawing_.activeView = record_.view;
      drawing_.setIntVariable("PERSPECTIVE", record_.viewMode & 1);
      drawing_.setRealVariable("LENSLENGTH", record_.view.lensLength);
    }
    if (record_.ucsPerViewport >= 0) drawing_.setIntVariable("UCSVP", record_.ucsPerViewport != 0 ? 1 : 0);
    // Set even when only the variables were applied.
    activeApplied_ = true;
  }

 private:
  struct Record {
    std::string name;
    engine::View view;
    bool heightGiven = false;
    math::Vector2 snapBase;
    double snapAngle = 0;  // as written
    bool snapAngleGiven = false;
    std::int32_t ucsPerViewport = -1;
    std::int32_t viewMode = 0;
    std::string visualStyleHandle;
    std::string sunHandle;
  };
  engine::Drawing& drawing_;
  Record record_;
  bool activeApplied_ = false;
};

class ViewRecordReader {
 public:
  explicit ViewRecordReader(engine::Drawing& drawing) : drawing_(drawing) {}

  // Clears the name and flags too, because they live outside the record.
  void start() {
    record_ = ViewTableRecord{};
    name_.clear();
    flags_ = 0;
  }

  void take(const GroupCodePair& pair) {
    const double real = toReal(pair.value);
    switch (pair.code) {
      case 2: name_ = pair.value; break;
      case 70: flags_ = toInt(pair.value); break;
      case 10: record_.centre.x = real; break;
      case 20: record_.centre.y = real; break;
      case 41: record_.width = real; break;
      case 40: record_.height = real; break;
      case 11: record_.direction.x = real; break;
      case 21: record_.direction.y = real; break;
      case 31: record_.direction.z = real; break;
      case 12: record_.target.x = real; break;
      case 22: record_.target.y = real; break;
      case 32: record_.target.z = real; break;
      case 42: record_.lensLength = real; break;
      case 50: record_.twist = real * kRadiansPerDegree; break;
      case 43: record_.frontClip = real; break;
      case 44: record_.backClip = real; break;
      // Bit 8 is dropped here as well: 13 becomes 5.
      case 71: record_.viewMode = toInt(pair.value) & ~8; break;
      default: break;
    }
  }

  void apply() {
    // Paper-space views have no place among the model's named views.
    if ((flags_ & 1) != 0) return;
    static_cast<void>(drawing_.putNamedView(name_, record_));
  }

 private:
  engine::Drawing& drawing_;
  ViewTableRecord record_;
  std::string name_;
  std::int32_t flags_ = 0;
};

// Axes of length at most 1e-12, such as an unset zero axis, are returned unchanged rather than
// divided by a near-zero length.
math::Vector3 normalisedAxis(math::Vector3 axis) {
  return axis.length() > 1e-12 ? axis.normalized() : axis;
}

class UcsRecordReader {
 public:
  explicit UcsRecordReader(engine::Drawing& drawing) : drawing_(drawing) {}

  void start() { ucs_ = engine::Ucs{}; }

  void take(const GroupCodePair& pair) {
    const double real = toReal(pair.value);
    switch (pair.code) {
      case 2: ucs_.name = pair.value; break;
      case 10: ucs_.origin.x = real; break;
      case 20: ucs_.origin.y = real; break;
      case 30: ucs_.origin.z = real; break;
      case 11: ucs_.xAxis.x = real; break;
      case 21: ucs_.xAxis.y = real; break;
      case 31: ucs_.xAxis.z = real; break;
      case 12: ucs_.yAxis.x = real; break;
      case 22: ucs_.yAxis.y = real; break;
      case 32: ucs_.yAxis.z = real; break;
      case 146: ucs_.elevation = real; break;
      default: break;
    }
  }

  // Both axes are normalised before storing. An unnamed UCS is dropped, and a repeated name
  // replaces the earlier one.
  void apply() {
    ucs_.xAxis = normalisedAxis(ucs_.xAxis);
    ucs_.yAxis = normalisedAxis(ucs_.yAxis);
    if (!ucs_.name.empty()) drawing_.ucsList[ucs_.name] = ucs_;
  }

 private:
  engine::Drawing& drawing_;
  engine::Ucs ucs_;
};

class AppIdRecordReader {
 public:
  explicit AppIdRecordReader(engine::Drawing& drawing) : drawing_(drawing) {}

  void start() { name_.clear(); }

  void take(const GroupCodePair& pair) {
    if (pair.code == 2) name_ = pair.value;
  }

  // Empty names are skipped.
  void apply() {
    if (name_.empty()) return;
    drawing_.appIds.insert(name_);
    // The program's own dimension data is told apart by its exact name.
    if (name_ == "TORV_DIM") readState().dimAppIdSeen = true;
  }

 private:
  engine::Drawing& drawing_;
  std::string name_;
};

// Writes nothing to the drawing; everything goes to the reader state, keyed by block name.
class BlockRecordReader {
 public:
  void start() { record_ = Record{}; }

  void take(const GroupCodePair& pair) {
    switch (pair.code) {
      case 2: record_.name = pair.value; break;
      case 5: record_.handle = pair.value; break;
      case 70: record_.units = toInt(pair.value); break;
      case 280: record_.explodability = toInt(pair.value); break;
      case 281: record_.scalability = toInt(pair.value); break;
      default: break;
    }
  }

  void apply() {
    if (record_.name.empty()) return;
    DxfReadState& state = readState();
    // Explodability and scalability stay -1 when their groups are absent. A repeated name
    // overwrites the earlier entries.
    state.blockRecordFlags[record_.name] = {record_.explodability, record_.scalability};
    state.blockRecordUnits[record_.name] = record_.units;
    // Only records with a handle can later be found by handle.
    if (!record_.handle.empty()) state.blockNamesByHandle[record_.handle] = record_.name;
  }

 private:
  struct Record {
    std::string name;
    std::string handle;
    std::int32_t units = 0;
    std::int32_t explodability = -1;
    std::int32_t scalability = -1;
  };
  Record record_;
};

}  // namespace

// A fresh reader per table, so the "*Active" rule holds within one VPORT table.
bool readViewportTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair) {
  ViewportRecordReader reader(drawing);
  return readRecordTable(in, pair, "VPORT", reader);
}

bool readViewTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair) {
  ViewRecordReader reader(drawing);
  return readRecordTable(in, pair, "VIEW", reader);
}

bool readUcsTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair) {
  UcsRecordReader reader(drawing);
  return readRecordTable(in, pair, "UCS", reader);
}

bool readAppIdTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair) {
  AppIdRecordReader reader(drawing);
  return readRecordTable(in, pair, "APPID", reader);
}

// The drawing is not used; the reader fills only the reader state.
bool readBlockRecordTable(engine::Drawing&, std::istream& in, GroupCodePair& pair) {
  BlockRecordReader reader;
  return readRecordTable(in, pair, "BLOCK_RECORD", reader);
}

}  // namespace torv::io::dxf
