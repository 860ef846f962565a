/*
 * Locates the shape file a drawing names and reads its table from shape numbers to names.
 * findShapeFile first tries the name as given. Unless the name keeps a drive prefix, it then
 * searches each folder in order, first by exact file name and then by an ASCII case-insensitive
 * match. Every candidate must pass isUsableShapeFile. readShapeNames loads a usable file, and
 * parseShapeNames decodes its header, its index and its definitions.
 */
#include "torv/dwg/shape_files.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kdraw {
namespace {

// A shape file is small; a name from a drawing that leads to a device or a
// huge file must not hang the reader or exhaust memory.
constexpr std::uintmax_t kMaxShapeFileBytes = 16u * 1024u * 1024u;

std::uint16_t shapeU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Only a regular file (links followed) of a shape file's size counts as
// found; anything else is treated as missing.
bool isUsableShapeFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return !ec && size <= kMaxShapeFileBytes;
}

std::string withShxExtension(std::string name) {
  // "romans" becomes "romans.shx", while "romans.SHX" is left as it is.
  if (!std::filesystem::path(name).has_extension()) name += ".shx";
  return name;
}

bool hasDrivePrefix(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The folder's entry named like the file, exactly or else without regard to
// ASCII case; empty when there is none.
std::filesystem::path entryInFolder(const std::filesystem::path& folder, const std::string& fileName) {
  const std::filesystem::path exact = folder / fileName;
  if (isUsableShapeFile(exact)) return exact;
  std::error_code ec;
  const std::string wanted = toUpperCopy(fileName);
  // Iteration stops at the first error. Matches are taken in the order the directory yields them,
  // so among several case variants the first usable one wins.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const bool sameName = toUpperCopy(it->path().filename().string()) == wanted;
    if (sameName && isUsableShapeFile(it->path())) return it->path();
  }
  return {};
}

}  // namespace

std::string toUpperCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::filesystem::path findShapeFile(const std::string& name, const std::vector<std::filesystem::path>& folders) {
  if (name.empty()) return {};
  const std::string asGiven = withShxExtension(name);
  if (isUsableShapeFile(asGiven)) return asGiven;
  const auto cut = name.find_last_of("/\\");
  // Folders are searched only for the last path part, so "fonts\\romans" is looked for as
  // "romans.shx".
  const std::string fileName = withShxExtension(cut == std::string::npos ? name : name.substr(cut + 1));
  // A name that still carries a drive prefix, such as "C:romans", is tried only as it stands and
  // is never searched for in the folders.
  if (fileName.front() == '/' || hasDrivePrefix(fileName)) {
    return isUsableShapeFile(fileName) ? std::filesystem::path(fileName) : std::filesystem::path();
  }
  for (const auto& folder : folders) {
    std::filesystem::path found = entryInFolder(folder, fileName);
    if (!found.empty()) return found;
  }
  return {};
}

// The 0x1A marker must lie within the first 64 bytes and must follow the signature text. The count
// is the 16-bit value at marker + 5, and the 4-byte index entries begin at marker + 7. So a marker
// at 22 puts the count at 27 and the index at 29. Definitions follow the index in index order, and
// each name is its definition's text up to the first zero byte, in upper case.
std::map<std::int32_t, std::string> parseShapeNames(const std::uint8_t* data, std::size_t size) {
  std::map<std::int32_t, std::string> names;
  if (data == nullptr) return names;
  const std::uint8_t* end = data + std::min<std::size_t>(size, 64);
  const std::uint8_t* marker = std::find(data, end, std::uint8_t{0x1A});
  if (marker == end) return names;
  const std::size_t p = static_cast<std::size_t>(marker - data);
  constexpr std::string_view signature = "AutoCAD-86 shapes";
  if (p < signature.size() || std::memcmp(data, signature.data(), signature.size()) != 0) return names;
  if (size < p + 7) return names;
  const std::size_t count = shapeU16(data + p + 5);
  std::vector<std::pair<std::uint16_t, std::uint16_t>> index;  // number, definition length
  std::size_t at = p + 7;
  for (std::size_t i = 0; i < count && size - at >= 4; ++i, at += 4)
    index.emplace_back(shapeU16(data + at), shapeU16(data + at + 2));
  for (const auto& [number, length] : index) {
    // Parsing ends at the first definition that would overrun the data, and names found before it
    // are kept.
    if (size - at < length) break;
    // Number 0 is passed over, but its length still moves the cursor on. When a number repeats,
    // the last name wins.
    if (number != 0) {
      const std::uint8_t* def = data + at;
      const std::uint8_t* nameEnd = std::find(def, def + length, std::uint8_t{0});
      names[number] = toUpperCopy(std::string_view(reinterpret_cast<const char*>(def),
                                                   static_cast<std::size_t>(nameEnd - def)));
    }
    at += length;
  }
  return names;
}

std::map<std::int32_t, std::string> readShapeNames(const std::filesystem::path& path) {
  std::error_code ec;
  if (!isUsableShapeFile(path)) return {};
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxShapeFileBytes) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Shrinking to the count actually read keeps a short read from handing zero bytes to the parser.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return parseShapeNames(bytes.data(), bytes.size());
}

}  // namespace kdraw
