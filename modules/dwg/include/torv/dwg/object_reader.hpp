#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/bit_writer.hpp"

namespace kdraw::dwg {

struct ObjectRecord;
struct ObjectCommon;
struct TableEntryName;
struct TypedValue;
struct BlockHeaderData;
struct VportData;
struct SunData;
struct MaterialColorData;
struct MaterialMapData;
struct MaterialData;
struct MLeaderStyleData;
struct VisualStyleData;
struct ContentFormatData;
struct CellStyleData;
struct TableStyleData;
struct AcshEntityChunk;
struct EvaluationGraphData;
struct AcshNodeData;
struct AcshSweepData;
struct AcshRevolveData;
struct AcshLoftData;

// A full colour (CMC) as stored.
struct CmColor {
  std::int32_t index = 0;  // stored as a signed 16-bit value
  std::uint32_t rgb = 0;
  std::uint8_t flags = 0;              // bit 0: a colour name follows; bit 1: a book name follows
  std::vector<std::uint16_t> name;      // UTF-16, present with flags bit 0
  std::vector<std::uint16_t> bookName;  // UTF-16, present with flags bit 1
};

// One extended-data record of an object: its application and the encoded
// values (see decodeXdataItems).
struct DwgEed {
  std::uint8_t appCode = 5;  // reference code of the application's handle
  std::uint64_t appHandle = 0;
  std::vector<std::uint8_t> bytes;  // at most 32767 when written
};

// The read state of one object: copies of the record's bits and cursors over
// the data, the string stream and the handles. The cursors point into this
// reader's own copies (copying a reader re-points them), so a reader's
// `data` and `handles` must not be changed while it is used.
struct ObjectReader {
  BitWriter data;
  BitWriter handles;
  BitReader dataCursor;
  BitReader stringCursor;  // at the string stream's start, or 0 when there is none
  BitReader handleCursor;
  std::uint64_t dataEnd = 0;    // bit at which the object's own data must end
  std::uint64_t stringEnd = 0;  // bit at which the string stream must end; dataEnd without one
  std::uint64_t handleBits = 0;
  bool isR2013OrLater = false;
  // Set by a read that met a handle longer than 8 bytes or a count beyond
  // what is left of its stream; such a record is never consumed exactly.
  bool malformed = false;

  ObjectReader() = default;
  ObjectReader(const ObjectRecord& record, bool isR2013OrLater);
  ObjectReader(const ObjectReader& other);
  ObjectReader(ObjectReader&& other) noexcept;
  ObjectReader& operator=(const ObjectReader& other);
  ObjectReader& operator=(ObjectReader&& other) noexcept;

  // True when a decoder read the data and the string stream up to their ends
  // and left at most the 1-bit padding of the handle stream.
  [[nodiscard]] bool consumedExactly() const;

  // Reads the stream form of ACIS data: raw bytes up to and including an end
  // marker, never past dataEnd. Without a marker before it the result is
  // empty (no model).
  void readAcisData(std::vector<std::uint8_t>& out);

  HandleRef readHandle();      // from the handle stream
  HandleRef readDataHandle();  // from the data stream

  void readCmColor(CmColor& color);  // names from the string stream
  void readStringStreamText(std::vector<std::uint16_t>& units);  // TU
  Point3 readPoint3();                     // 3BD
  std::array<double, 2> readRawDoublePair();  // 2RD
  // Replaces the contents with n raw bytes of the data stream.
  void readBytes(std::vector<std::uint8_t>& bytes, std::size_t n);
  void readEed(std::vector<DwgEed>& eed);  // at most 4096 records

  // Object decoders (object_decoders.hpp). A count from the file that its
  // stream cannot hold marks the reader malformed before anything is sized.
  void readObjectCommon(ObjectCommon& common);   // the data-stream part
  void readObjectHandles(ObjectCommon& common);  // the handle-stream part
  void readTableEntryName(TableEntryName& entry);
  // Appends one value per kind; kinds above 8 give a zero value and read nothing.
  void readTypedValues(std::vector<TypedValue>& values, std::uint64_t& nextIndex,
                       const std::vector<std::int32_t>& kinds);
  void readBlockHeader(BlockHeaderData& block);
  void readVport(VportData& vport);
  void readSun(SunData& sun);
  void readMaterialColor(MaterialColorData& color);
  void readMaterialMap(MaterialMapData& map);
  void readMaterial(MaterialData& material);
  void readMLeaderStyle(MLeaderStyleData& style);
  void readVisualStyle(VisualStyleData& style);

  // Table styles and the cell styles that tables share (table_style_records.hpp).
  void readContentFormat(ContentFormatData& format);
  void readCellStyle(CellStyleData& style);
  void readTableStyle(TableStyleData& style);

  // Solid histories (acsh_records.hpp).
  // n bits into (n + 7) / 8 bytes, the first bit read highest; n outside
  // 0 .. 16777216 reads nothing.
  void readBits(std::vector<std::uint8_t>& bytes, std::int64_t n);
  void readEntityChunks(std::vector<AcshEntityChunk>& chunks);
  void readEvaluationGraph(EvaluationGraphData& graph);
  void readAcshNode(AcshNodeData& node);  // its class part by node.className
  void readAcshSweep(AcshSweepData& sweep);
  void readAcshRevolve(AcshRevolveData& revolve);
  void readAcshLoft(AcshLoftData& loft);

 private:
  void pointCursors() noexcept;
};

}  // namespace kdraw::dwg
