/*
 * Holds a drawing's header variables, its model-space and paper-space entity lists and its tables,
 * and seeds a new drawing with defaults. Header values live in one map of variants keyed by
 * variable name; the typed getters return the fallback when the name is absent or holds another
 * kind, except that reals and integers convert into each other. The entity lists own their
 * entities through unique_ptr, and the add methods hand back a raw pointer. resolveXdataHandles
 * walks every entity, block contents included, and tags the handle items of its extended data with
 * the table and record names an index gives.
 */
#include "torv/dwg/database.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "xdata_handle.hpp"

namespace kdraw {
namespace {

// The header of a new drawing, in the order it is stored.
void storeHeaderDefaults(Database& db) {
  db.setHeaderString("$ACADVER", "AC1027");
  db.setHeaderInt("$INSUNITS", 4);
  db.setHeaderInt("$LUNITS", 2);
  db.setHeaderInt("$LUPREC", 4);
  db.setHeaderInt("$AUNITS", 0);
  db.setHeaderInt("$AUPREC", 0);
  db.setHeaderInt("$MEASUREMENT", 1);
  db.setHeaderReal("$LTSCALE", 1.0);
  db.setHeaderReal("$TEXTSIZE", 2.5);
  db.setHeaderReal("$DIMSCALE", 1.0);
  db.setHeaderInt("$PDMODE", 0);
  db.setHeaderReal("$PDSIZE", 0.0);
  db.setHeaderString("$CLAYER", "0");
  db.setHeaderPoint("$EXTMIN", {0, 0, 0});
  db.setHeaderPoint("$EXTMAX", {0, 0, 0});
  db.setHeaderPoint("$LIMMIN", {0, 0, 0});
  db.setHeaderPoint("$LIMMAX", {420, 297, 0});
  db.setHeaderInt("$HANDSEED", 256);
}

void storeDefaultTables(Database& db) {
  Layer zero;
  zero.name = "0";
  db.layers.put(std::move(zero));

  for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
    Linetype linetype;
    linetype.name = name;
    db.linetypes.put(std::move(linetype));
  }
  // The Continuous record stored by the loop is looked up again to give it a description.
  db.linetypes.find("Continuous")->description = "Solid line";

  TextStyle standard;
  standard.name = "Standard";
  db.textStyles.put(std::move(standard));
}

void nameXdataHandles(Entity& entity, const std::map<std::uint64_t, std::pair<std::string, std::string>>& index) {
  for (XdataApp& app : entity.xdata) {
    for (XdataItem& item : app.items) {
      // 1005 is the extended-data group of a handle; items whose text does not parse as a handle,
      // or whose handle the index lacks, keep refTable and refName as they were.
      if (item.code != 1005) continue;
      const std::optional<std::uint64_t> handle = detail::xdataHandleOf(item.text);
      if (!handle) continue;
      const auto found = index.find(*handle);
      if (found == index.end()) continue;
      // The index pairs a handle with a table name first and a record name second.
      item.refTable = found->second.first;
      item.refName = found->second.second;
    }
  }
}

}  // namespace

Database::Database() {
  // The header defaults come first, then the default layer, linetypes and text style, so a new
  // drawing already holds layer 0, which $CLAYER names.
  storeHeaderDefaults(*this);
  storeDefaultTables(*this);
}

double Database::headerReal(const std::string& name, double fallback) const {
  const HeaderValue* value = findHeader(name);
  if (!value) return fallback;
  if (const auto* real = std::get_if<double>(value)) return *real;
  // An integer header read as a real converts, so $INSUNITS 4 reads as 4.0.
  if (const auto* integer = std::get_if<std::int64_t>(value)) return static_cast<double>(*integer);
  return fallback;
}

std::int64_t Database::headerInt(const std::string& name, std::int64_t fallback) const {
  const HeaderValue* value = findHeader(name);
  if (!value) return fallback;
  if (const auto* integer = std::get_if<std::int64_t>(value)) return *integer;
  if (const auto* real = std::get_if<double>(value)) {
    // The cast is defined only for values whose truncation fits; NaN fails
    // both comparisons.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2, while 1e19 lies past 2^63 and
    // gives the fallback.
    if (*real >= -kLimit && *real < kLimit) return static_cast<std::int64_t>(*real);
  }
  return fallback;
}

Point3 Database::headerPoint(const std::string& name, Point3 fallback) const {
  const HeaderValue* value = findHeader(name);
  // Points and strings get no conversion: a name holding another kind gives the fallback.
  if (const auto* point = value ? std::get_if<Point3>(value) : nullptr) return *point;
  return fallback;
}

std::string Database::headerString(const std::string& name, const std::string& fallback) const {
  const HeaderValue* value = findHeader(name);
  if (const auto* text = value ? std::get_if<std::string>(value) : nullptr) return *text;
  return fallback;
}

bool Database::hasHeader(const std::string& name) const { return header.find(name) != header.end(); }

const HeaderValue* Database::findHeader(const std::string& name) const {
  const auto found = header.find(name);
  return found == header.end() ? nullptr : &found->second;
}

HeaderValue* Database::findHeader(const std::string& name) {
  const auto found = header.find(name);
  return found == header.end() ? nullptr : &found->second;
}

// A variant assigned a value of the alternative it holds overwrites it in
// place; another alternative replaces the one held.
void Database::setHeaderReal(const std::string& name, double value) { header[name] = value; }

void Database::setHeaderInt(const std::string& name, std::int64_t value) { header[name] = value; }

void Database::setHeaderPoint(const std::string& name, Point3 value) { header[name] = value; }

void Database::setHeaderString(const std::string& name, std::string value) { header[name] = std::move(value); }

Entity* Database::addModelSpaceEntity(std::unique_ptr<Entity> entity) {
  // The pointer is taken before the move, because entity is empty once push_back has taken it; it
  // stays valid while the list owns the object.
  Entity* added = entity.get();
  modelSpace.push_back(std::move(entity));
  return added;
}

Entity* Database::addPaperSpaceEntity(std::unique_ptr<Entity> entity) {
  // Paper-space entities are flagged here, so callers need not set it; addModelSpaceEntity leaves
  // the flag as given.
  entity->paperSpace = true;
  Entity* added = entity.get();
  paperSpace.push_back(std::move(entity));
  return added;
}

std::size_t Database::entityCount() const noexcept { return modelSpace.size() + paperSpace.size(); }

void Database::resolveXdataHandles(const std::map<std::uint64_t, std::pair<std::string, std::string>>& index) {
  // An empty index can name nothing, so the walk is skipped.
  if (index.empty()) return;
  for (auto& entity : modelSpace) nameXdataHandles(*entity, index);
  for (auto& entity : paperSpace) nameXdataHandles(*entity, index);
  // Entities inside block definitions are named as well as those in the two spaces.
  for (auto& [name, block] : blocks.items)
    for (auto& entity : block.entities) nameXdataHandles(*entity, index);
}

}  // namespace kdraw
