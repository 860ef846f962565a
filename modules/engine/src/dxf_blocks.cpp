/*
 * Reads the BLOCKS section pair by pair with one BlockReader. A BLOCK code opens a header whose
 * pairs set the name, base point, flags and owner; the first entity code ends the header. Pairs
 * are then collected into the shared PendingEntity, and each later code 0 builds the collected
 * entity and passes it to sink. Paper-space blocks feed layouts named from a running count and are
 * recorded in the read state with their owner, while model-space, *D and *T blocks are skipped.
 * ENDBLK or the next BLOCK finishes the open block and adds it to the table unless its name is
 * taken.
 */
#include "dxf_entities.hpp"
#include "dxf_sections.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/layout.hpp"

// The BLOCKS section: block definitions into the block table, paper-space
// blocks into layouts the layout pass completes. Entities are collected and
// built exactly as in ENTITIES.
namespace torv::io::dxf {
namespace {

struct BlockReader {
  explicit BlockReader(engine::Drawing& target) : drawing(target), record(target) {}

  engine::Drawing& drawing;
  // One pending record is reused across all blocks; it also carries the last insert that ATTRIBs
  // attach to.
  PendingEntity record;
  bool inBlock = false;
  bool inHeader = false;
  bool skipBlock = false;
  bool paperSpaceBlock = false;
  // Counts paper-space blocks from 1; the count names each one's layout and becomes that layout's
  // tab order.
  std::int32_t paperSpaceBlockCount = 0;
  std::string paperSpaceLayoutName;
  std::unique_ptr<engine::Block> openBlock;
  std::string blockName;
  std::string blockOwner;
  std::string xrefPath;
  std::string description;
  double baseX = 0;
  double baseY = 0;
  std::int32_t blockFlags = 0;
  // -1 means the header gave no value, so the block record's value may fill in.
  std::int32_t explodable = -1;
  std::int32_t scalable = -1;

  void resetHeader() {
    blockName.clear();
    blockOwner.clear();
    xrefPath.clear();
    description.clear();
    paperSpaceLayoutName.clear();
    explodable = scalable = -1;
    blockFlags = 0;
    baseX = baseY = 0;
  }

  // The last block reference may live in a block about to be destroyed; an
  // ATTRIB after it must not reach it.
  void forgetLastInsertIn(const engine::Block& block) {
    if (record.lastInsert == 0) return;
    for (const auto& entity : block.entities) {
      if (entity->id == record.lastInsert) record.lastInsert = 0;
    }
  }

  void dropOpenBlock() {
    if (openBlock) forgetLastInsertIn(*openBlock);
    openBlock.reset();
  }

  void finishBlock() {
    engine::Block& block = *openBlock;
    const auto& state = readState();
    // Flags from the block record supply explodable and scalable only where the header gave none.
    const auto flags = state.blockRecordFlags.find(block.name);
    if (flags != state.blockRecordFlags.end()) {
      if (explodable == -1) explodable = flags->second.first;
      if (scalable == -1) scalable = flags->second.second;
    }
    block.basePoint = {baseX, baseY};
    block.setFlags(blockFlags);
    const auto units = state.blockRecordUnits.find(block.name);
    if (units != state.blockRecordUnits.end()) block.insertUnits = units->second;
    if (!description.empty()) block.setDescription(description);
    if (explodable >= 0) block.explodable = explodable != 0;
    if (scalable >= 0) block.scaleUniform = scalable != 0;
    // An xref path is applied only when the block's xrefType is non-zero.
    if (!xrefPath.empty() && block.xrefType != 0) block.setXrefPath(xrefPath);
  }

  // A definition whose name is taken is destroyed by the table: the first
  // of a name wins.
  void insertOpenBlock() {
    // Paper-space blocks never enter the table, since their entities already went to a layout.
    if (!openBlock || paperSpaceBlock) return;
    finishBlock();
    const std::string name = openBlock->name;
    if (drawing.blocks.findByName(name) != nullptr) {
      dropOpenBlock();
      return;
    }
    drawing.blocks.insert(std::move(openBlock));
  }

  void sink(std::unique_ptr<engine::Entity> entity) {
    // The layout is created on its first entity with the block's count as tab order; if it cannot
    // be added, the entity is not taken.
    if (paperSpaceBlock && !paperSpaceLayoutName.empty()) {
      engine::Layout* layout = drawing.layouts.findByName(paperSpaceLayoutName);
      if (layout == nullptr) {
        layout = drawing.layouts.add(paperSpaceLayoutName);
        if (layout != nullptr) layout->tabOrder = paperSpaceBlockCount;
      }
      if (layout != nullptr) layout->add(std::move(entity));
    } else if (openBlock) {
      openBlock->addEntity(std::move(entity));
    }
    // An entity nobody took is destroyed here.
    if (entity && entity->id == record.lastInsert) record.lastInsert = 0;
  }

  static bool isSkippedName(const std::string& name) {
    // Model space and names such as *D1 or *t2 are skipped (D or T in either case, then a digit);
    // "*D" alone is not.
    if (name == "*Model_Space") return true;
    if (name.size() <= 2 || name[0] != '*') return false;
    const char second = name[1];
    return (second == 'D' || second == 'd' || second == 'T' || second == 't') && name[2] >= '0' && name[2] <= '9';
  }

  void readName(const std::string& name) {
    blockName = name;
    if (isSkippedName(name)) {
      skipBlock = true;
    } else if (name.compare(0, 12, "*Paper_Space") == 0) {
      paperSpaceBlock = true;
      ++paperSpaceBlockCount;
      paperSpaceLayoutName = "*TORV_PS" + std::to_string(paperSpaceBlockCount);
      // Records the owner from a 330 read before the name in this header; a 330 after the name is
      // not recorded here.
      readState().paperSpaceBlocks.emplace_back(paperSpaceLayoutName, blockOwner);
    } else {
      // A block still open is dropped before the new one starts.
      dropOpenBlock();
      openBlock = std::make_unique<engine::Block>(name);
    }
  }

  void readHeader(const GroupCodePair& pair) {
    const std::string& v = pair.value;
    switch (pair.code) {
      case 1:
        // Code 1 may arrive before the name, so the path is also kept for finishBlock to apply.
        xrefPath = v;
        if (openBlock) openBlock->setXrefPath(v);
        return;
      case 2: readName(v); return;
      case 4: description = v; return;
      case 10: baseX = toReal(v); return;
      case 20:
        baseY = toReal(v);
        // The base point is applied once y arrives, and finishBlock sets it again from baseX and
        // baseY.
        if (openBlock) openBlock->basePoint = {baseX, baseY};
        return;
      case 70:
        blockFlags = toInt(v);
        if (openBlock) openBlock->setFlags(blockFlags);
        return;
      case 280: explodable = toInt(v); return;
      case 281: scalable = toInt(v); return;
      case 330: blockOwner = v; return;
      default: return;
    }
  }

  // opensAnother is true for BLOCK, so the pairs that follow are read as the new header.
  void closeBlock(bool opensAnother) {
    insertOpenBlock();
    dropOpenBlock();
    resetHeader();
    inBlock = inHeader = opensAnother;
    paperSpaceBlock = skipBlock = false;
  }

  // False at the end of the section.
  bool readCodeZero(const std::string& value) {
    // Every code 0 first builds what the record collected since the previous one, so an entity is
    // finished only when the next code 0 arrives.
    buildBlockEntity(
        record, [this](std::unique_ptr<engine::Entity> entity) { sink(std::move(entity)); },
        static_cast<bool>(openBlock), paperSpaceBlock);
    if (value == "ENDBLK" || value == "BLOCK" || value == "ENDSEC" || value == "EOF") {
      // Region loop polylines still held are released at the end of a block or the section, before
      // the block closes.
      releaseRegionLoopPolylines(record, [this](std::unique_ptr<engine::Entity> entity) { sink(std::move(entity)); }, true);
    }
    if (value == "ENDSEC" || value == "EOF") return false;
    if (value == "BLOCK") {
      closeBlock(true);
    } else if (value == "ENDBLK") {
      closeBlock(false);
    } else if (inBlock && (openBlock || paperSpaceBlock) && !skipBlock) {
      inHeader = false;
      record.open(value);
    }
    return true;
  }

  void read(std::istream& in) {
    GroupCodePair pair;
    while (readGroupCodePair(in, pair)) {
      if (pair.code == 0) {
        if (!readCodeZero(pair.value)) break;
      } else if (skipBlock) {
        continue;
      } else if (inBlock && inHeader) {
        readHeader(pair);
      } else if (openBlock || paperSpaceBlock) {
        // Pairs between ENDBLK and the next BLOCK reach no record, since no block is open then.
        collectPair(record, pair);
      }
    }
    // A block still open when the section ends never enters the table.
    dropOpenBlock();
  }
};

void parseBlocks(engine::Drawing& drawing, std::istream& in) {
  BlockReader reader(drawing);
  reader.read(in);
}

}  // namespace

void readBlocksSection(std::istream& in, engine::Drawing& drawing) { parseBlocks(drawing, in); }

}  // namespace torv::io::dxf
