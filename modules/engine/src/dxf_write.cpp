/*
 * Builds a whole DXF file as text and then writes it to disk. saveDxf creates a WriterContext for
 * the drawing and makes it this thread's current writer while it plans handles and runs fileText.
 * fileText emits HEADER, CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS and ACDSDATA in that order,
 * then EOF. Record writers in other files reach the context through currentWriter(). Thread-local
 * flags tell them whether the output is bound for DWG, and tell the caller how many solids the
 * last build left out. The file is opened, truncated and written only after the text is complete.
 */
#include "torv/engine/dxf_write.hpp"

#include <fstream>
#include <sstream>
#include <utility>

#include "dxf_write_blocks.hpp"
#include "dxf_write_objects.hpp"
#include "dxf_write_sections.hpp"
#include "dxf_writer_context.hpp"
#include "torv/core/platform.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"

namespace torv::io::dxf {
namespace {

// Per thread, so that writes on different threads stay apart.
thread_local WriterContext* tCurrentWriter = nullptr;
// Set only while saveDxfForDwg runs; record writers read it through dwgBoundOutput(), and a
// DWG-bound write never links leaders to separate annotation entities.
thread_local bool tDwgBoundOutput = false;
// Outlives the write so the caller on the same thread can ask for it afterwards; a build that
// throws leaves the previous value in place.
thread_local std::uint64_t tLastSolidsLeftOut = 0;

// Makes the context current for its own lifetime and sets the slot back to null on leaving,
// including by exception. It does not restore a writer that was current before it.
class CurrentWriterScope {
 public:
  explicit CurrentWriterScope(WriterContext& context) { tCurrentWriter = &context; }
  CurrentWriterScope(const CurrentWriterScope&) = delete;
  CurrentWriterScope& operator=(const CurrentWriterScope&) = delete;
  ~CurrentWriterScope() { tCurrentWriter = nullptr; }
};

// Marks the output as DWG-bound for its own lifetime and clears the mark on leaving, including by
// exception.
class DwgBoundScope {
 public:
  DwgBoundScope() { tDwgBoundOutput = true; }
  DwgBoundScope(const DwgBoundScope&) = delete;
  DwgBoundScope& operator=(const DwgBoundScope&) = delete;
  ~DwgBoundScope() { tDwgBoundOutput = false; }
};

void openSection(std::ostream& out, std::string_view name) {
  writeString(out, 0, "SECTION");
  writeString(out, 2, name);
}

void closeSection(std::ostream& out) { writeString(out, 0, "ENDSEC"); }

// Model space, then the active paper-space layout; the other layouts' entities
// go into their blocks.
void writeEntitiesSection(std::ostream& out, WriterContext& c) {
  openSection(out, "ENTITIES");
  // at() throws std::out_of_range when handle planning gave no *Model_Space record; saveDxf
  // reports that as a write error.
  c.ownerHandle = c.blockRecordHandles.at("*Model_Space");
  c.inPaperSpace = false;
  for (const auto& entity : c.drawing.entities()) writeEntityRecord(out, c, *entity);
  for (const LayoutEntry& entry : c.layouts) {
    // Only the layout whose block is *Paper_Space is written here, and entries without a layout
    // object are skipped too.
    if (entry.blockName != "*Paper_Space" || entry.layout == nullptr) continue;
    c.ownerHandle = entry.blockRecordHandle;
    // Set around each layout's entities and reset afterwards, so later records are not taken as
    // paper space.
    c.inPaperSpace = true;
    for (const auto& entity : entry.layout->entities()) writeEntityRecord(out, c, *entity);
    c.inPaperSpace = false;
  }
  closeSection(out);
}

std::string fileText(WriterContext& c) {
  std::ostringstream out;
  writeHeaderSection(out, c);
  writeClassesSection(out, c);
  writeTablesSection(out, c);
  writeBlocksSection(out, c);
  writeEntitiesSection(out, c);
  writeObjectsSection(out, c);
  writeAcdsDataSection(out, c);
  writeString(out, 0, "EOF");
  // Recorded only after every section has been written, so the count belongs to a finished text.
  tLastSolidsLeftOut = c.solidsLeftOut;

  std::string text = std::move(out).str();
  // The seed must exceed every handle in use: the larger of nextHandle and one past each reserved
  // handle. For example, nextHandle 0x40 with reserved 0x50 gives a seed of 0x51.
  std::uint64_t seed = c.nextHandle;
  for (const std::uint64_t reserved : c.reservedHandles) seed = std::max(seed, reserved + 1);
  // Only the first occurrence of the placeholder is replaced; a text without one is returned
  // unchanged.
  const auto at = text.find(kHandleSeedPlaceholder);
  if (at != std::string::npos) text.replace(at, kHandleSeedPlaceholder.size(), handleToHex(seed));
  return text;
}

}  // namespace

WriterContext* currentWriter() noexcept { return tCurrentWriter; }
// Returns the writer that was current before, so the caller can put it back later.
WriterContext* setCurrentWriter(WriterContext* context) noexcept { return std::exchange(tCurrentWriter, context); }
bool dwgBoundOutput() noexcept { return tDwgBoundOutput; }
std::uint64_t lastSolidsLeftOutOfThread() noexcept { return tLastSolidsLeftOut; }

// The text is built before the file is opened, so that nothing is created
// when building it fails; a failure inside is reported, never thrown. The
// write refreshes the measured sizes texts keep (see
// refreshDrawingTextMetrics): no other thread may use the drawing meanwhile.
std::string saveDxf(const engine::Drawing& drawing, const std::filesystem::path& path) {
  // Taken before the try block so that every error message can name the file.
  const std::string where = core::platform::pathText(path);
  std::string text;
  try {
    WriterContext context(drawing);
    context.outputFolder = path.parent_path();
    const CurrentWriterScope scope(context);
    // Must run before fileText, which reads the planned block record handles and nextHandle.
    planHandles(context);
    text = fileText(context);
  } catch (const std::exception&) {
    return "Write error on file: " + where;
  }
  // trunc replaces any existing file; binary keeps the line endings exactly as the text was built.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) return "Failed to open file for writing: " + where;
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the stream, so a failure during the final flush is still caught by the check
  // below.
  file.close();
  if (!file) return "Write error on file: " + where;
  // An empty string means the write succeeded.
  return {};
}

std::string saveDxfForDwg(const engine::Drawing& drawing, const std::filesystem::path& path) {
  // The flag holds for this one save only and is reset when saveDxf returns or throws.
  const DwgBoundScope scope;
  return saveDxf(drawing, path);
}

}  // namespace torv::io::dxf
