/*
 * Finds and loads shape files by name, caching each result for the life of the process, and binds
 * the shape entities of a drawing to their glyphs. loadShapeFile keys the cache by file name and
 * folder list, and it searches and parses only on a miss. ShapeEntity::resolve tries its candidate
 * files through loadShapeFile. Drawing::resolveShapes runs resolve over the model, every layout
 * and every block, and counts the entities left unresolved.
 */
#include "torv/engine/shape_files.hpp"

#include <mutex>
#include <string>
#include <unordered_map>

#include "torv/core/platform.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/shx_font.hpp"
#include "torv/io/dwg/shx_search.hpp"

namespace torv::engine {
namespace {

// One per process, never emptied: a key maps to its font or to null for a
// remembered miss. The search and load run under the lock, so two threads
// asking for one key load the file once.
struct ShapeFileCache {
  std::mutex lock;
  std::unordered_map<std::string, std::shared_ptr<ShxFont>> fonts;
};

// As a function-local static, the cache is built once on first use, and that construction is
// thread-safe.
ShapeFileCache& shapeFileCache() {
  static ShapeFileCache cache;
  return cache;
}

std::shared_ptr<ShxFont> findAndLoadShapes(std::string_view fileName,
                                           const std::vector<std::filesystem::path>& folders) {
  const std::filesystem::path path = io::dwg::findShxFile(fileName, folders);
  if (path.empty()) return nullptr;
  std::shared_ptr<ShxFont> font = loadShxFont(path);
  // A file that parses as a bigfont or unifont is turned away, so only shape files are ever cached
  // as fonts.
  if (font && font->kind != ShxFont::Kind::Shapes) return nullptr;
  return font;
}

int resolveAll(const std::vector<std::unique_ptr<Entity>>& entities, const std::vector<std::string>& shapeFiles,
               const std::vector<std::filesystem::path>& folders) {
  int unresolved = 0;
  for (const auto& entity : entities) {
    if (!entity || entity->type() != EntityType::Shape) continue;
    // The static cast holds only because type() has just reported Shape.
    if (!static_cast<ShapeEntity&>(*entity).resolve(shapeFiles, folders)) ++unresolved;
  }
  return unresolved;
}

}  // namespace

std::shared_ptr<ShxFont> loadShapeFile(std::string_view fileName, const std::vector<std::filesystem::path>& folders) {
  if (fileName.empty()) return nullptr;
  // The key joins the name with each folder after a '|'. For example, "a.shx" with folders /x and
  // /y gives "a.shx|/x|/y", so the same name searched with a different folder list is cached
  // separately. The case of the name is kept as well.
  std::string key(fileName);
  for (const auto& folder : folders) {
    key.push_back('|');
    key.append(core::platform::pathText(folder));
  }
  ShapeFileCache& cache = shapeFileCache();
  const std::lock_guard hold(cache.lock);
  const auto found = cache.fonts.find(key);
  if (found != cache.fonts.end()) return found->second;
  std::shared_ptr<ShxFont> font = findAndLoadShapes(fileName, folders);
  // Misses are stored as null too, so a missing file is not searched for again in this process.
  cache.fonts.emplace(std::move(key), font);
  return font;
}

bool ShapeEntity::resolve(const std::vector<std::string>& shapeFiles,
                          const std::vector<std::filesystem::path>& folders) {
  // The entity's own file is tried first, then every listed file that differs from it.
  std::vector<const std::string*> candidates;
  if (!file.empty()) candidates.push_back(&file);
  for (const std::string& listed : shapeFiles)
    if (listed != file) candidates.push_back(&listed);
  for (const std::string* candidate : candidates) {
    const std::shared_ptr<ShxFont> font = loadShapeFile(*candidate, folders);
    if (!font) continue;
    std::uint32_t found = 0;
    // A name takes precedence: when one is set, the number is never consulted, and a name the font
    // lacks moves on to the next file.
    if (!name.empty()) {
      found = font->shapeNumber(name);
    } else if (number > 0 && font->hasShape(static_cast<std::uint32_t>(number))) {
      found = static_cast<std::uint32_t>(number);
    }
    if (found == 0) continue;
    const ShxGlyph* built = font->glyph(found);
    if (!built) continue;
    number = static_cast<std::int32_t>(found);
    if (name.empty()) name = font->shapeName(found);
    file = *candidate;
    glyph = std::make_shared<const Strokes>(built->strokes);
    // above converts font units to the entity's size, so a height that is not positive falls back
    // to 1 to keep that division defined.
    unitHeight = font->above > 0 ? font->above : 1;
    return true;
  }
  // No candidate file held the shape, and the entity's fields are left unchanged.
  return false;
}

int Drawing::resolveShapes(const std::vector<std::filesystem::path>& folders) {
  // The model entities, each layout and each block are all counted, and null records are skipped.
  int unresolved = resolveAll(entities_, shapeFiles, folders);
  for (const auto& [name, layout] : layouts.records)
    if (layout) unresolved += resolveAll(layout->entities(), shapeFiles, folders);
  for (const auto& [name, block] : blocks.records)
    if (block) unresolved += resolveAll(block->entities, shapeFiles, folders);
  return unresolved;
}

}  // namespace torv::engine
