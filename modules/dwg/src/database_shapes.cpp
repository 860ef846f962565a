/*
 * Fills in the missing half of each shape entity's name-or-number pair from shape files.
 * resolveShapeNames first loads each file the drawing lists and each one a shape names, once per
 * name regardless of case. It then visits the shapes in model space, paper space and blocks,
 * trying only the file a shape names or, if it names none, every loaded file in load order. It
 * returns how many shapes no file resolved.
 */
#include <map>
#include <string>
#include <vector>

#include "torv/dwg/database.hpp"
#include "torv/dwg/shape_files.hpp"
#include "torv/dwg/simple_entities.hpp"

namespace kdraw {
namespace {

struct LoadedShapeFile {
  std::string name;  // as asked for
  // Shape number to name as read from the file; empty when the file was not found.
  std::map<std::int32_t, std::string> shapes;
};

template <class Visit>
void forEachShape(Database& db, Visit&& visit) {
  const auto visitList = [&](std::vector<std::unique_ptr<Entity>>& list) {
    for (auto& entity : list)
      if (entity->kind() == entitykind::shape) visit(static_cast<ShapeEntity&>(*entity));
  };
  visitList(db.modelSpace);
  visitList(db.paperSpace);
  db.blocks.forEach([&](Block& block) { visitList(block.entities); });
}

void loadShapeFile(std::vector<LoadedShapeFile>& loaded, const std::string& name,
                   const std::vector<std::filesystem::path>& folders) {
  // The duplicate check ignores case, so "abc.shx" and "ABC.SHX" load once.
  const std::string upper = toUpperCopy(name);
  for (const auto& file : loaded)
    if (toUpperCopy(file.name) == upper) return;
  LoadedShapeFile file{name, {}};
  const std::filesystem::path path = findShapeFile(name, folders);
  // A file that cannot be found is still recorded, with no shapes, so it is not searched for again
  // and resolves nothing.
  if (!path.empty()) file.shapes = readShapeNames(path);
  loaded.push_back(std::move(file));
}

bool resolveShapeFrom(ShapeEntity& shape, const LoadedShapeFile& file) {
  // A named shape is matched by its upper-cased name and gets the number; only an unnamed shape is
  // looked up by number.
  if (!shape.name.empty()) {
    const std::string wanted = toUpperCopy(shape.name);
    for (const auto& [number, name] : file.shapes) {
      if (name != wanted) continue;
      shape.number = number;
      shape.shapeFile = file.name;
      return true;
    }
    return false;
  }
  // Numbers of zero or below are never looked up.
  if (shape.number <= 0) return false;
  const auto found = file.shapes.find(shape.number);
  if (found == file.shapes.end()) return false;
  shape.name = found->second;
  shape.shapeFile = file.name;
  return true;
}

}  // namespace

std::uint64_t Database::resolveShapeNames(const std::vector<std::filesystem::path>& folders) {
  std::vector<LoadedShapeFile> loaded;
  for (const std::string& name : shapeFiles) loadShapeFile(loaded, name, folders);
  forEachShape(*this, [&](ShapeEntity& shape) {
    if (!shape.shapeFile.empty()) loadShapeFile(loaded, shape.shapeFile, folders);
  });
  std::uint64_t unresolved = 0;
  forEachShape(*this, [&](ShapeEntity& shape) {
    bool resolved = false;
    for (const auto& file : loaded) {
      // A shape that names a file is tried only against that file; the first file that resolves a
      // shape sets its shapeFile and ends the search.
      if (!shape.shapeFile.empty() && toUpperCopy(shape.shapeFile) != toUpperCopy(file.name)) continue;
      if (resolveShapeFrom(shape, file)) {
        resolved = true;
        break;
      }
    }
    if (!resolved) ++unresolved;
  });
  return unresolved;
}

}  // namespace kdraw
