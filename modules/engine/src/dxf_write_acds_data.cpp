/*
 * Writes the ACDSDATA section, which carries the ACIS data of solids that the running write set
 * aside. The section is left out entirely when there is no such data. Otherwise it opens with the
 * fixed schema header in kAcdsHeader, followed by one ACDSRECORD per collected entry. Each record
 * names the solid by handle and carries its bytes as hex lines. fileText calls this section writer
 * last, after ENTITIES and OBJECTS, once the records have been collected.
 */
#include <cstdint>
#include <ostream>
#include <string_view>

#include "dxf_write_sections.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/dxf_write_groups.hpp"

namespace torv::io::dxf {
namespace {

// One group of the fixed header: a string group when text is non-empty, otherwise an integer group
// carrying number. number is ignored for string groups.
struct AcdsHeaderGroup {
  std::int32_t code;
  std::string_view text;  // empty for an integer
  std::int32_t number;
};

// The schemas every ACDSDATA section opens with: the solids' ASM data, the
// thumbnails, and the four attribute schemas those two refer to.
constexpr AcdsHeaderGroup kAcdsHeader[] = {
    {70, {}, 2}, {71, {}, 8},
    {0, "ACDSSCHEMA", 0}, {90, {}, 0}, {1, "AcDb3DSolid_ASM_Data", 0}, {2, "AcDbDs::ID", 0}, {280, {}, 10},
    {91, {}, 8}, {2, "ASM_Data", 0}, {280, {}, 15}, {91, {}, 0}, {101, "ACDSRECORD", 0}, {95, {}, 0}, {90, {}, 2},
    {2, "AcDbDs::TreatedAsObjectData", 0}, {280, {}, 1}, {291, {}, 1}, {101, "ACDSRECORD", 0}, {95, {}, 0},
    {90, {}, 3}, {2, "AcDbDs::Legacy", 0}, {280, {}, 1}, {291, {}, 1}, {101, "ACDSRECORD", 0},
    {1, "AcDbDs::ID", 0}, {90, {}, 4}, {2, "AcDs:Indexable", 0}, {280, {}, 1}, {291, {}, 1},
    {101, "ACDSRECORD", 0}, {1, "AcDbDs::ID", 0}, {90, {}, 5}, {2, "AcDbDs::HandleAttribute", 0},
    {280, {}, 7}, {282, {}, 1},
    {0, "ACDSSCHEMA", 0}, {90, {}, 1}, {1, "AcDb_Thumbnail_Schema", 0}, {2, "AcDbDs::ID", 0}, {280, {}, 10},
    {91, {}, 8}, {2, "Thumbnail_Data", 0}, {280, {}, 15}, {91, {}, 0}, {101, "ACDSRECORD", 0}, {95, {}, 1},
    {90, {}, 2}, {2, "AcDbDs::TreatedAsObjectData", 0}, {280, {}, 1}, {291, {}, 1}, {101, "ACDSRECORD", 0},
    {95, {}, 1}, {90, {}, 3}, {2, "AcDbDs::Legacy", 0}, {280, {}, 1}, {291, {}, 1}, {101, "ACDSRECORD", 0},
    {1, "AcDbDs::ID", 0}, {90, {}, 4}, {2, "AcDs:Indexable", 0}, {280, {}, 1}, {291, {}, 1},
    {101, "ACDSRECORD", 0}, {1, "AcDbDs::ID", 0}, {90, {}, 5}, {2, "AcDbDs::HandleAttribute", 0},
    {280, {}, 7}, {282, {}, 1},
    {0, "ACDSSCHEMA", 0}, {90, {}, 2}, {1, "AcDbDs::TreatedAsObjectDataSchema", 0},
    {2, "AcDbDs::TreatedAsObjectData", 0}, {280, {}, 1}, {91, {}, 0},
    {0, "ACDSSCHEMA", 0}, {90, {}, 3}, {1, "AcDbDs::LegacySchema", 0}, {2, "AcDbDs::Legacy", 0},
    {280, {}, 1}, {91, {}, 0},
    {0, "ACDSSCHEMA", 0}, {90, {}, 4}, {1, "AcDbDs::IndexedPropertySchema", 0}, {2, "AcDs:Indexable", 0},
    {280, {}, 1}, {91, {}, 0},
    {0, "ACDSSCHEMA", 0}, {90, {}, 5}, {1, "AcDbDs::HandleAttributeSchema", 0},
    {2, "AcDbDs::HandleAttribute", 0}, {280, {}, 7}, {91, {}, 1}, {284, {}, 1},
};

// Upper limit of bytes per 310 group; for example, 300 bytes become three lines of 127, 127 and 46
// bytes.
constexpr std::size_t kAcdsBytesPerLine = 127;

// Group 320 ties the record to the solid's handle, and group 94 gives the total byte count before
// the data lines.
void writeAcdsRecord(std::ostream& out, const std::string& handle, const std::vector<std::uint8_t>& bytes) {
  writeString(out, 0, "ACDSRECORD");
  writeInt(out, 90, 0);
  writeString(out, 2, "AcDbDs::ID");
  writeInt(out, 280, 10);
  writeString(out, 320, handle);
  writeString(out, 2, "ASM_Data");
  writeInt(out, 280, 15);
  writeInt(out, 94, static_cast<std::int32_t>(bytes.size()));
  // Empty data writes a count of 0 and no 310 lines at all.
  for (std::size_t start = 0; start < bytes.size(); start += kAcdsBytesPerLine) {
    writeString(out, 310, bytesToHex(bytes, start, kAcdsBytesPerLine));
  }
}

}  // namespace

void writeAcdsDataSection(std::ostream& out, const WriterContext& context) {
  // With no records there is no section; the schema header is never written on its own.
  if (context.acisRecords.empty()) return;
  writeString(out, 0, "SECTION");
  writeString(out, 2, "ACDSDATA");
  for (const AcdsHeaderGroup& group : kAcdsHeader) {
    if (group.text.empty()) writeInt(out, group.code, group.number);
    else writeString(out, group.code, group.text);
  }
  // Records follow the iteration order of acisRecords; each bytes pointer is dereferenced, so it
  // must not be null.
  for (const auto& [handle, bytes] : context.acisRecords) writeAcdsRecord(out, handle, *bytes);
  writeString(out, 0, "ENDSEC");
}

}  // namespace torv::io::dxf
