#include <fstream>
#include <new>
#include <system_error>
#include <utility>

#include "dxf_sections.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

// The drawing object is the caller's, so it is rebuilt in place: nothing a
// refused file half-built may stay. Building a drawing that fails here would
// leave no object at all, hence the end of the process instead.
void replaceWithNewDrawing(engine::Drawing& drawing) noexcept {
  drawing.~Drawing();
  new (&drawing) engine::Drawing();
}

// Reads the section named by the driver's pair with its reader; false when
// the name has none.
bool readSection(std::istream& in, GroupCodePair& pair, engine::Drawing& drawing) {
  const std::string& name = pair.value;
  if (name == "HEADER") {
    readHeaderSection(in, pair, drawing);
  } else if (name == "TABLES") {
    readTablesSection(in, pair, drawing);
  } else if (name == "BLOCKS") {
    readBlocksSection(in, drawing);
  } else if (name == "ENTITIES") {
    readEntitiesSection(in, drawing);
  } else if (name == "ACDSDATA") {
    readAcdsDataSection(in, drawing);
  } else if (name == "OBJECTS") {
    readObjectsSection(in, drawing);
  } else {
    return false;
  }
  return true;
}

// The section loop: pairs outside known sections are dropped; a 0 "EOF" of
// the driver's own, or a read of its own that fails, ends it. False when the
// first line already holds no number: not a text DXF file.
bool readSections(std::istream& in, engine::Drawing& drawing) {
  GroupCodePair pair;
  bool first = true;
  while (readGroupCodePair(in, pair)) {
    first = false;
    if (pair.code != 0) continue;
    if (pair.value == "SECTION") {
      if (!readGroupCodePair(in, pair) || pair.code != 2) continue;
      if (!readSection(in, pair, drawing) || pair.code != 0) continue;
    }
    if (pair.value == "EOF") break;
  }
  // A failed first read of a stream that has not ended is a code line
  // without a number: a binary DXF or another kind of file.
  return !(first && in.good());
}

// Some writers put a UTF-8 byte-order mark before the first code line; it is
// no part of the pairs.
void skipByteOrderMark(std::istream& in) {
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  for (int i = 0; i < 3; ++i) {
    if (in.peek() != static_cast<unsigned char>(kMark[i])) {
      // A partial mark is text of the file: put back what was taken.
      for (; i > 0; --i) in.unget();
      return;
    }
    in.get();
  }
}

std::string rejectedNearLine(const std::string& reason) {
  return "DXF file rejected near line " + std::to_string(linesRead()) + ": " + reason + ".";
}

}  // namespace

std::string loadDxfStream(engine::Drawing& drawing, std::istream& in, std::uint64_t size,
                          const std::filesystem::path& folder) {
  if (size > kMaxDxfBytes) return "DXF file rejected: size exceeds the 256 MB safety limit.";
  resetReadState();
  readState().inputBytes = size;
  resetLinesRead();
  std::string failure;
  bool rebuild = true;
  try {
    skipByteOrderMark(in);
    if (readSections(in, drawing)) {
      resolvePendingContent(drawing, folder);
    } else {
      // Nothing was read, so the drawing stays as it was.
      failure = "DXF file rejected: it is not a text DXF file.";
      rebuild = false;
    }
  } catch (const DxfRejection& rejection) {
    failure = rejectedNearLine(rejection.what());
  } catch (const std::bad_alloc&) {
    failure = rejectedNearLine("it needs more memory than is available");
  } catch (...) {
    failure = rejectedNearLine("its content could not be read");
  }
  if (!failure.empty() && rebuild) replaceWithNewDrawing(drawing);
  // The state holds model bytes and entity references of this file; no
  // later reader on this thread may see them.
  resetReadState();
  return failure;
}

std::string loadDxf(engine::Drawing& drawing, const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > kMaxDxfBytes) return "DXF file rejected: size exceeds the 256 MB safety limit.";
  // A folder opens as a stream that reads nothing, which would pass as an
  // empty file.
  std::ifstream in(path);
  if (!in.is_open() || std::filesystem::is_directory(path, error)) return "Failed to open file: " + path.string();
  return loadDxfStream(drawing, in, error ? kMaxDxfBytes : size, path.parent_path());
}

}  // namespace torv::io::dxf
