/*
 * Reads and writes the links a design keeps in its zip entry refs.json, and lists a design file's
 * links without loading it. Reading maps feature and component ids to their list positions once,
 * then sends each element to readFeatureLink or readComponentLink by whether it has a "feature"
 * member; any malformed element throws Bad. A feature whose record is carried as raw text keeps
 * the link element's text as well, and writing puts such carried records out ahead of the Derive
 * features' and external components' links. readDesignLinks is lenient where readLinks throws: it
 * skips what it cannot use.
 */
#include <unordered_map>

#include "recipe_internal.hpp"
#include "torv/core/platform.hpp"
#include "torv/model/derived_data.hpp"

// Links to other design files (refs.json): reading them into the design,
// writing them and listing them from a file on disk. Link paths are stored text here: nothing opens,
// resolves or copies a linked file.
namespace torv::kest::model {
namespace {

// The start of every refusal about a link element.
constexpr const char* kLinkPlace = "refs.json: a link";

// key is "feature" or "component"; the path is whatever text linkPathText makes for the link
// against folder.
Json linkRecord(const char* key, std::uint64_t id, const ExternalLink& link, const std::filesystem::path& folder) {
  Json record = Json::object();
  record[key] = id;
  record["path"] = linkPathText(link, folder);
  record["design"] = link.design;
  record["stamp"] = link.stamp;
  return record;
}

// The three texts of a link record, checked for a path and a design.
ExternalLink linkTexts(const Json& element, const std::string& whose) {
  // The stamp is read but may be empty; only the path and the design must be non-empty.
  ExternalLink link;
  link.path = textMember(element, "path", kLinkPlace);
  link.design = textMember(element, "design", kLinkPlace);
  link.stamp = textMember(element, "stamp", kLinkPlace);
  if (link.path.empty() || link.design.empty())
    throw Bad(std::string(kLinkPlace) + ": " + whose + " has no file or no design");
  return link;
}

// Where each feature and component stands, so that a long list of links is
// read in time that grows with its length, not its square.
struct LinkTargets {
  // Id value to index in the design's lists; the indexes stay valid because reading links changes
  // features and components in place and adds or removes none.
  std::unordered_map<std::uint64_t, std::size_t> features, components;

  explicit LinkTargets(const Design& design) {
    for (std::size_t i = 0; i < design.features.size(); ++i) features.emplace(design.features[i].id.value, i);
    for (std::size_t i = 0; i < design.components.size(); ++i) components.emplace(design.components[i].id.value, i);
  }
};

void readFeatureLink(Design& design, const LinkTargets& targets, const Json& element) {
  const std::uint64_t id = idMember(element, "feature", kLinkPlace);
  const auto at = targets.features.find(id);
  const std::string nothingTaken = std::string(kLinkPlace) + " is to a feature that takes nothing from another design";
  if (at == targets.features.end()) throw Bad(nothingTaken);
  Feature& f = design.features[at->second];
  // A feature carried as raw text keeps the link element's text as it is and is not checked
  // further.
  if (!f.rawJson.empty()) {
    f.rawLinkJson = keptText(element, kLinkPlace);
    return;
  }
  if (!f.derived) throw Bad(nothingTaken);
  const ExternalLink texts = linkTexts(element, core::quoted(f.name));
  // A new DerivedData holds the link, so any other holder of the old shared one keeps its own
  // link.
  auto copy = std::make_shared<DerivedData>(*f.derived);
  copy->link.path = texts.path;
  copy->link.design = texts.design;
  copy->link.stamp = texts.stamp;
  f.derived = std::move(copy);
}

void readComponentLink(Design& design, const LinkTargets& targets, const Json& element) {
  const std::uint64_t id = idMember(element, "component", kLinkPlace);
  const auto at = targets.components.find(id);
  // The root is refused even when its id is found.
  if (at == targets.components.end() || ComponentId(id) == design.root)
    throw Bad(std::string(kLinkPlace) + " is to a component that is not in the file");
  Component& c = design.components[at->second];
  const std::string whose = "component " + core::quoted(c.name);
  if (c.external) throw Bad(std::string(kLinkPlace) + ": " + whose + " has two");
  // The texts are checked before the occurrences, so a component with both faults is reported for
  // its texts.
  ExternalLink link = linkTexts(element, whose);
  if (!c.occurrences.empty()) throw Bad(std::string(kLinkPlace) + ": " + whose + " places components of its own");
  c.external = std::move(link);
}

}  // namespace

// Ids in the order of components; writeLinks writes component links in this order.
std::vector<ComponentId> Design::externalComponents() const {
  std::vector<ComponentId> ids;
  for (const Component& c : components)
    if (c.external) ids.push_back(c.id);
  return ids;
}

std::vector<FeatureId> Design::deriveFeatures() const {
  std::vector<FeatureId> ids;
  for (const Feature& f : features)
    if (f.derived) ids.push_back(f.id);
  return ids;
}

namespace file_detail {

bool hasLinks(const Design& design) {
  for (const Component& c : design.components)
    if (c.external) return true;
  for (const Feature& f : design.features)
    if (f.derived || !f.rawLinkJson.empty()) return true;
  return false;
}

// Carried records first, then the Derive features' links, then the
// external components' links.
void writeLinks(const Design& design, const std::filesystem::path& baseFolder, ZipWriter& zip) {
  Json links = Json::array();
  for (const Feature& f : design.features) {
    if (f.rawLinkJson.empty()) continue;
    // Parsed without exceptions; text that does not parse comes back discarded and is left out.
    Json carried = Json::parse(f.rawLinkJson, nullptr, false, false);
    if (!carried.is_discarded()) links.push_back(std::move(carried));
  }
  for (FeatureId id : design.deriveFeatures())
    links.push_back(linkRecord("feature", id.value, design.feature(id)->derived->link, baseFolder));
  for (ComponentId id : design.externalComponents())
    links.push_back(linkRecord("component", id.value, *design.findComponent(id)->external, baseFolder));
  Json refs = Json::object();
  refs["format"] = 1;
  refs["links"] = std::move(links);
  // The strict handler makes dump throw on any string that is not valid UTF-8.
  zip.add("refs.json", refs.dump(2, ' ', false, Json::error_handler_t::strict) + "\n");
}

}  // namespace file_detail

// The member "format" is not looked at: every format so far lists links alike.
void DesignFile::readLinks(Design& design, ZipReader& zip) {
  const auto text = zip.readText("refs.json");
  // No refs.json means no links, and the design is left as it is.
  if (!text) return;
  const Json refs = Json::parse(*text, nullptr, false, false);
  if (!refs.is_object()) throw Bad("its refs.json cannot be read");
  const Json& links = listMember(refs, "links", "refs.json");
  const LinkTargets targets(design);
  for (const Json& element : links) {
    if (!element.is_object()) throw Bad(std::string(kLinkPlace) + " is not an object");
    // An element without "feature" is read as a component link and must then have a "component"
    // id.
    if (findMember(element, "feature"))
      readFeatureLink(design, targets, element);
    else
      readComponentLink(design, targets, element);
  }
}

core::Result<std::vector<DesignLink>> readDesignLinks(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  // Anything short of reading the whole file is cannotOpen.
  if (readFileBytes(file, bytes) != FileRead::whole)
    return core::Error(core::code::cannotOpen, core::platform::pathText(file) + " cannot be read");
  ZipReader zip(bytes);
  if (bytes.empty() || !zip.isOpen())
    return core::Error(core::code::damaged, core::platform::pathText(file) + " is not a Quorvane design");
  std::vector<DesignLink> found;
  const auto text = zip.readText("refs.json");
  // A missing refs.json, or one without a "links" array, gives an empty list, not an error.
  if (!text) return found;
  const Json refs = Json::parse(*text, nullptr, false, false);
  const Json* links = findMember(refs, "links");
  if (!links || !links->is_array()) return found;
  for (const Json& element : *links) {
    const Json* path = findMember(element, "path");
    const Json* design = findMember(element, "design");
    // Both texts must be strings; the stamp and the id are not read.
    if (path && path->is_string() && design && design->is_string())
      found.push_back(DesignLink{path->get<std::string>(), design->get<std::string>()});
  }
  return found;
}

}  // namespace torv::kest::model
