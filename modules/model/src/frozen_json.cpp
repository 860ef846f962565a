/*
 * Writes a frozen feature's result to JSON and reads it back, with each non-empty shape stored as
 * its own file entry under the name frozenEntryName gives. frozenToJson numbers shapes with a
 * counter that advances only on non-empty shapes, so a record's "shape" index is the k of its
 * entry name. readFrozen checks each value's kind through the field readers, which throw Bad. A
 * shape that cannot be loaded instead ends the read with a note and a null result. Replacement
 * records have their own writer and reader, which readFrozen and frozenToJson call when "replaces"
 * is present.
 */
#include "frozen_json.hpp"

#include "torv/core/number_text.hpp"
#include "torv/geom/body_io.hpp"

namespace torv::kest::model {
namespace {

std::string frozenEntryNumber(std::uint64_t n) { return core::integerText(static_cast<std::int64_t>(n)); }

// `shapes` counts non-empty shapes across the whole feature, not per call. Example: bodies empty,
// filled, filled get "shape" null, 0 and 1, and the counter ends at 2.
Json frozenMadeBodyJson(const MadeBody& made, std::size_t& shapes) {
  Json entry = Json::object();
  entry["body"] = made.id.value;
  entry["naming"] = made.naming.faces;
  // "rims" is left out when empty, and readFrozen leaves rims empty when the member is absent, so
  // both cases read back alike.
  if (!made.naming.rims.empty()) entry["rims"] = made.naming.rims;
  if (made.shape.isEmpty())
    entry["shape"] = nullptr;
  else
    entry["shape"] = shapes++;
  return entry;
}

// The shape of entry k, or nothing when it is absent, damaged or empty.
std::optional<geom::Body> frozenShape(ZipReader& zip, FeatureId feature, std::uint64_t k) {
  auto bytes = zip.readEntry(frozenEntryName(feature, static_cast<std::size_t>(k)));
  if (!bytes) return std::nullopt;
  auto loaded = geom::loadBody(*bytes);
  // An empty loaded body is treated like a damaged one: the writer stores null rather than an
  // entry for an empty shape.
  if (core::isError(loaded) || core::valueOf(loaded).isEmpty()) return std::nullopt;
  return core::valueOf(loaded);
}

// Every element goes through idOf, which takes 0. A refusal names the whole list's place, not the
// element's position.
std::vector<std::uint64_t> frozenIdList(const Json& list, std::string_view place) {
  std::vector<std::uint64_t> ids;
  ids.reserve(list.size());
  for (const Json& value : list) ids.push_back(idOf(value, place));
  return ids;
}

}  // namespace

// Example: feature 7, k 2 gives "frozen/7/2.brep".
std::string frozenEntryName(FeatureId feature, std::size_t k) {
  return "frozen/" + frozenEntryNumber(feature.value) + "/" + frozenEntryNumber(k) + ".brep";
}

// The shapes are numbered as givenShapeList names their entries: only the
// non-empty ones count.
Json frozenToJson(const Feature& feature) {
  // Precondition: feature.frozen is non-null; it is dereferenced unchecked.
  const FrozenResult& frozen = *feature.frozen;
  Json writes = Json::array();
  std::size_t shapes = 0;
  for (const MadeBody& made : frozen.writes) writes.push_back(frozenMadeBodyJson(made, shapes));
  Json created = Json::array();
  for (BodyId id : frozen.created) created.push_back(id.value);
  Json out = Json::object();
  out["application"] = frozen.application;
  out["kernel"] = frozen.kernel;
  out["writes"] = std::move(writes);
  out["created"] = std::move(created);
  if (!frozen.replaces.empty()) out["replaces"] = writeReplacements(frozen.replaces);
  return out;
}

std::shared_ptr<const FrozenResult> readFrozen(const Json& value, const Feature& feature, ZipReader& zip,
                                               LoadReport& report) {
  // Every refusal below starts with the quoted feature name.
  const std::string place = core::quoted(feature.name);
  if (!value.is_object()) throw Bad(place + ": \"frozen\" must be an object");
  auto frozen = std::make_shared<FrozenResult>();
  frozen->application = textMember(value, "application", place);
  frozen->kernel = textMember(value, "kernel", place);
  for (const Json& element : listMember(value, "writes", place)) {
    MadeBody made;
    made.id = BodyId(idMember(element, "body", place));
    made.naming.faces = tagListsMember(element, "naming", place);
    if (findMember(element, "rims")) made.naming.rims = tagListsMember(element, "rims", place);
    const Json& shape = memberOf(element, "shape", place);
    // A null "shape" means the body was written empty, and no entry is read for it.
    if (!shape.is_null()) {
      auto read = frozenShape(zip, feature.id, idOf(shape, place));
      if (!read) {
        report.notes.push_back("What " + place +
                               " was frozen with could not be read from the file; it is computed again.");
        // The whole result is dropped, including bodies already read, so the feature is computed
        // again rather than used partly frozen.
        return nullptr;
      }
      // Each face needs one naming list. A 6-face shape needs exactly 6 inner lists in "naming". A
      // mismatch is a malformed record and throws, unlike an unreadable shape.
      if (static_cast<std::size_t>(read->faceCount()) != made.naming.faces.size())
        throw Bad(place + ": the names of what it was frozen with do not fit its shape");
      made.shape = std::move(*read);
    }
    frozen->writes.push_back(std::move(made));
  }
  for (std::uint64_t id : frozenIdList(listMember(value, "created", place), place)) frozen->created.emplace_back(id);
  if (findMember(value, "replaces")) frozen->replaces = readReplacements(value, place);
  return frozen;
}

Json writeReplacements(const std::vector<AssemblyReplacement>& replaces) {
  Json list = Json::array();
  for (const AssemblyReplacement& r : replaces) {
    Json path = Json::array();
    for (OccurrenceId o : r.path) path.push_back(o.value);
    Json record = Json::object();
    record["made"] = r.body.value;
    record["path"] = std::move(path);
    record["original"] = r.replaced.value;
    list.push_back(std::move(record));
  }
  return list;
}

std::vector<AssemblyReplacement> readReplacements(const Json& object, std::string_view place) {
  std::vector<AssemblyReplacement> records;
  for (const Json& element : listMember(object, "replaces", place)) {
    AssemblyReplacement r;
    r.body = BodyId(idMember(element, "made", place));
    r.replaced = BodyId(idMember(element, "original", place));
    for (std::uint64_t id : frozenIdList(listMember(element, "path", place), place)) r.path.emplace_back(id);
    // Each replacement needs at least one occurrence in its path; an empty one refuses the whole
    // record.
    if (r.path.empty()) throw Bad(std::string(place) + ": a body stands in for another without a place");
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace torv::kest::model
