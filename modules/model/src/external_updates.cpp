/*
 * Finds the files behind a design's external components and derive features, checks each one
 * against the link's design identifier and stamp, and records the outcome in the design through
 * setComponentLinkPath or setDeriveLinkPath. loadExternals runs the full search over candidate
 * folders and the optional locate callback. externalNotes only rechecks the path found before.
 * Both return one LinkStatus per link, components first and then derive features, with a note when
 * a link is unresolved or out of date. updateExternal reloads one component's linked design into a
 * separate Design and swaps in its bodies, and updateExternals does that for every out-of-date
 * link.
 */
#include "torv/model/external_updates.hpp"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "torv/core/platform.hpp"
#include "torv/model/derive_from_file.hpp"
#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/insert_component.hpp"

// Finding the files of a design's links again, checking them and taking
// their shapes again. Linked files are only read, through readDesignStamp
// and the design-file loader; nothing is written through a link.
namespace torv::kest::model {
namespace {

namespace fs = std::filesystem;

// The stored text is taken as UTF-8 bytes through std::u8string, so non-ASCII paths read back the
// same whatever the locale.
fs::path pathFromText(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// A kept version lies in <main>/.history/<version>/: its links may be
// stored against the main design's folder.
fs::path mainFolderOf(const fs::path& folder) {
  // An empty folder means no main folder, so the callers skip every main-folder candidate.
  if (folder.empty()) return {};
  fs::path own = folder.lexically_normal();
  // A trailing separator leaves an empty filename; dropping it makes "/p/main/.history/v3/" and
  // "/p/main/.history/v3" give the same result, "/p/main".
  if (own.filename().empty()) own = own.parent_path();
  const fs::path parent = own.parent_path();
  if (parent.filename() != ".history") return {};
  return parent.parent_path();
}

// One path to try, with the resolution to report if it holds the linked design.
struct Candidate {
  fs::path path;
  LinkResolution by = LinkResolution::storedPath;
};

// Order of trial, for stored "parts/a.kd" and folder "/p/main/.history/v3":
// "/p/main/.history/v3/parts/a.kd", then "/p/main/parts/a.kd", then the bare name in
// "/p/main/.history/v3", then in "/p/main", then in each search folder. An absolute stored path
// skips the second entry but still gets the bare-name tries. Duplicate paths are not removed; they
// are just read again.
std::vector<Candidate> candidatesFor(const fs::path& stored, const fs::path& first, const ResolveOptions& options,
                                     const fs::path& mainFolder) {
  std::vector<Candidate> list{{first, LinkResolution::storedPath}};
  const fs::path name = stored.filename();
  if (!mainFolder.empty() && stored.is_relative()) list.push_back({fullPath(mainFolder / stored), LinkResolution::storedPath});
  if (!options.folder.empty()) list.push_back({fullPath(options.folder / name), LinkResolution::parentFolder});
  if (!mainFolder.empty()) list.push_back({fullPath(mainFolder / name), LinkResolution::parentFolder});
  for (const fs::path& folder : options.searchFolders)
    list.push_back({fullPath(folder / name), LinkResolution::searchPath});
  return list;
}

// The stamp of a candidate that is an existing regular file holding a
// readable design; nothing otherwise.
std::optional<DesignStamp> stampOfCandidate(const fs::path& candidate) {
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path count as "not a file" instead of
  // throwing.
  if (candidate.empty() || !fs::is_regular_file(candidate, ec)) return std::nullopt;
  auto stamp = readDesignStamp(candidate);
  if (core::isError(stamp)) return std::nullopt;
  return core::valueOf(std::move(stamp));
}

// What the search for one link's file found.
struct Search {
  // Set only by a candidate whose design identifier equals the link's; takenStamp is that file's
  // stamp.
  std::optional<Candidate> taken;
  std::string takenStamp;
  fs::path otherDesign;  // the first readable design with another identifier
};

// A matching design overwrites taken. A non-matching one is recorded only if none was recorded
// before, so otherDesign stays the first one met. The caller stops at the first match.
void tryCandidate(const Candidate& c, const ExternalLink& link, Search& search) {
  const auto stamp = stampOfCandidate(c.path);
  if (!stamp) return;
  if (stamp->design == link.design) {
    search.taken = c;
    search.takenStamp = stamp->stamp;
  } else if (search.otherDesign.empty()) {
    search.otherDesign = c.path;
  }
}

std::string changedNote(const std::string& name) {
  return core::quoted(name) + " has changed since its shapes were taken: update it to see the change.";
}

// Gives for example: "Bracket" (parts/a.kd) was not found; a.kd is another design: it is shown as
// it was when last saved, and marked unresolved.
std::string notFoundNote(const LinkStatus& s, const fs::path& otherDesign) {
  std::string note = core::quoted(s.name) + " (" + s.path + ") was not found";
  if (!otherDesign.empty()) note += "; " + otherDesign.filename().generic_string() + " is another design";
  return note + ": it is shown as it was when last saved, and marked unresolved.";
}

// Looks for the file of one link and writes what it found into the status;
// `setLink` records it in the design.
template <typename SetLink>
LinkStatus findLinkedFile(Design& design, const ExternalLink& link, LinkStatus status, ComponentId askFor,
                          const ResolveOptions& options, const fs::path& mainFolder, SetLink setLink) {
  const fs::path stored = pathFromText(link.path);
  // A relative stored path is resolved against options.folder. With no folder, or with an absolute
  // path, it is used as stored.
  const fs::path first =
      fullPath(stored.is_relative() && !options.folder.empty() ? options.folder / stored : stored);
  // The link is marked unresolved at the first candidate before any search, so the design already
  // holds that state while options.locate runs.
  setLink(first, false, false);
  Search search;
  for (const Candidate& c : candidatesFor(stored, first, options, mainFolder)) {
    tryCandidate(c, link, search);
    if (search.taken) break;
  }
  // The callback is asked only when no candidate matched. Its answer is tried once, and if it
  // holds another design it can still fill otherDesign.
  if (!search.taken && options.locate)
    if (auto asked = options.locate(design, askFor)) tryCandidate({fullPath(*asked), LinkResolution::asked}, link, search);
  if (!search.taken) {
    // An unresolved link keeps pointing at the first candidate, and that path is reported as
    // found.
    setLink(first, false, false);
    status.resolved = false;
    status.outOfDate = false;
    status.found = first;
    status.by = LinkResolution::notFound;
    status.note = notFoundNote(status, search.otherDesign);
    return status;
  }
  // Any difference between the file's stamp and the stamp kept at the last update marks the link
  // out of date. The link stays resolved.
  const bool outOfDate = search.takenStamp != link.stamp;
  setLink(search.taken->path, true, outOfDate);
  status.resolved = true;
  status.outOfDate = outOfDate;
  status.found = search.taken->path;
  status.by = search.taken->by;
  if (outOfDate) status.note = changedNote(status.name);
  return status;
}

// Whether a link found before still leads to the same design, and whether
// that design changed since.
struct Check {
  bool resolved = false;
  bool outOfDate = false;
};

// Only the previously found path is read; there is no search. An unreadable file or a different
// identifier both give unresolved and not out of date.
Check checkFound(const ExternalLink& link) {
  if (!link.resolved) return {};
  auto stamp = readDesignStamp(link.found);
  if (core::isError(stamp) || core::valueOf(stamp).design != link.design) return {};
  return {true, core::valueOf(stamp).stamp != link.stamp};
}

std::string linkFileName(const fs::path& path) { return core::platform::pathText(path.filename()); }

// Each record takes the id of the present body with the same source key, so
// that what refers to that body keeps referring to it.
void matchPresentBodies(const Design& design, const Component& component, std::vector<Design::ExternalBody>& records) {
  // When several present bodies share a record's source key, the last in component.bodies wins.
  // Bodies with an empty source never match. Unmatched records keep the replaces value they came
  // with.
  for (Design::ExternalBody& record : records)
    for (BodyId id : component.bodies) {
      const DesignBody* b = design.findBody(id);
      if (b && !b->source.empty() && b->source == record.source) record.replaces = id;
    }
}

}  // namespace

std::vector<LinkStatus> loadExternals(Design& design, const ResolveOptions& options) {
  // A kept version under .history also searches its main design's folder.
  const fs::path mainFolder = mainFolderOf(options.folder);
  std::vector<LinkStatus> records;
  for (ComponentId id : design.externalComponents()) {
    // The link is copied because setLink writes into the same record while findLinkedFile is still
    // reading the link.
    const ExternalLink link = *design.findComponent(id)->external;
    auto set = [&](const fs::path& found, bool resolved, bool changed) {
      (void)setComponentLinkPath(design, id, found, resolved, changed);
    };
    records.push_back(findLinkedFile(design, link, linkStatusOf(design, id), id, options, mainFolder, set));
  }
  for (FeatureId id : design.deriveFeatures()) {
    const Feature& f = *design.feature(id);
    const ExternalLink link = f.derived->link;
    auto set = [&](const fs::path& found, bool resolved, bool changed) {
      (void)setDeriveLinkPath(design, id, found, resolved, changed);
    };
    // For a derive feature the locate callback is asked about the feature's owning component.
    records.push_back(findLinkedFile(design, link, linkStatusOf(design, id), f.component, options, mainFolder, set));
  }
  return records;
}

// Statuses are read after the recheck is written, so they reflect the file as it is now, not as it
// was when last saved.
std::vector<LinkStatus> externalNotes(Design& design) {
  std::vector<LinkStatus> records;
  for (ComponentId id : design.externalComponents()) {
    const ExternalLink& link = *design.findComponent(id)->external;
    const Check c = checkFound(link);
    (void)setComponentLinkPath(design, id, link.found, c.resolved, c.outOfDate);
    LinkStatus s = linkStatusOf(design, id);
    if (!s.resolved)
      s.note = core::quoted(s.name) + " (" + s.path +
               ") was not found: it is shown as it was when last saved, and marked unresolved.";
    else if (s.outOfDate)
      s.note = changedNote(s.name);
    records.push_back(std::move(s));
  }
  for (FeatureId id : design.deriveFeatures()) {
    const ExternalLink& link = design.feature(id)->derived->link;
    const Check c = checkFound(link);
    (void)setDeriveLinkPath(design, id, link.found, c.resolved, c.outOfDate);
    LinkStatus s = linkStatusOf(design, id);
    if (!s.resolved)
      s.note = core::quoted(s.name) + " takes from " + s.path + ", which was not found: it keeps what it took.";
    else if (s.outOfDate)
      s.note = core::quoted(s.name) + " takes from a file that has changed since: update it to see the change.";
    records.push_back(std::move(s));
  }
  return records;
}

// The refusals are checked in order: not external, unresolved, unreadable stamp, changed
// identifier, the file places this design, and load failure. Nothing in the design changes before
// all of them pass.
core::Result<bool> updateExternal(Design& design, ComponentId component) {
  const Component* c = design.findComponent(component);
  if (!c || !c->external) return core::refused("only another design's file is updated");
  const ExternalLink link = *c->external;
  const std::string cannot = core::quoted(c->name) + " cannot be updated: ";
  if (!link.resolved) return core::refused(cannot + "its file (" + link.path + ") was not found");
  auto stamp = readDesignStamp(link.found);
  if (core::isError(stamp)) return core::refused(cannot + core::errorOf(stamp).message);
  const std::string fileName = linkFileName(link.found);
  if (core::valueOf(stamp).design != link.design) return core::refused(cannot + fileName + " is another design now");
  // The cycle test walks the linked file and everything it links. An empty chain means the linked
  // file itself places this design directly.
  if (auto chain = placesDesign(link.found, design.identifier))
    return core::refused(cannot + fileName + " places this design now" + (chain->empty() ? "" : " (through " + *chain + ")") +
                   ", and would contain itself");
  // The linked design is loaded into a separate Design that shares this design's registry. Its
  // used materials are copied in before its bodies are taken.
  Design other(*design.registry);
  auto loaded = loadLinkedDesign(other, link.found);
  if (core::isError(loaded)) return core::refused(cannot + core::errorOf(loaded).message);
  copyUsedMaterials(design, other);
  std::string failure;
  std::vector<Design::ExternalBody> records = bodiesFrom(other, component, failure);
  if (!failure.empty()) return core::refused(cannot + failure);
  matchPresentBodies(design, *design.findComponent(component), records);
  // The stamp stored is the one read before loading, which is what later comparisons use.
  return design.replaceExternalBodies(component, std::move(records), core::valueOf(stamp).stamp);
}

// Only links already marked out of date are updated. The first failure returns its error, and
// updates made before it stay in place. On success the count of updated links is returned.
core::Result<std::size_t> updateExternals(Design& design) {
  std::size_t updated = 0;
  for (ComponentId id : design.externalComponents()) {
    const Component* c = design.findComponent(id);
    if (!c || !c->external || !c->external->outOfDate) continue;
    auto r = updateExternal(design, id);
    if (core::isError(r)) return core::errorOf(r);
    ++updated;
  }
  for (FeatureId id : design.deriveFeatures()) {
    const Feature* f = design.feature(id);
    if (!f || !f->derived || !f->derived->link.outOfDate) continue;
    auto r = updateDerive(design, id);
    if (core::isError(r)) return core::errorOf(r);
    ++updated;
  }
  return updated;
}

}  // namespace torv::kest::model
