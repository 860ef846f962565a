#include "recipe_internal.hpp"

// Links to other design files (refs.json), as far as this program reads and
// writes them yet, and the least the linked-design loader does.
namespace torv::kest::model {
namespace file_detail {

bool hasLinks(const Design& design) {
  for (const Component& c : design.components)
    if (c.external) return true;
  for (const Feature& f : design.features)
    if (f.derived || !f.rawLinkJson.empty()) return true;
  return false;
}

// Nothing to write: packDesign refuses a design with links.
void writeLinks(const Design&, const std::filesystem::path&, ZipWriter&) {}

}  // namespace file_detail

// A file with links is refused rather than opened without them, which a
// later save would make final; a list without links is no link.
void DesignFile::readLinks(Design&, ZipReader& zip) {
  auto text = zip.readText("refs.json");
  if (!text) return;
  const Json refs = Json::parse(*text, nullptr, false, false);
  const Json* links = findMember(refs, "links");
  if (links && links->is_array() && links->empty()) return;
  throw Bad("refs.json: links to other designs cannot be read by this program yet");
}

// Looks for no file yet: every link is reported as not found, without a note.
std::vector<LinkStatus> loadExternals(Design& design, const ResolveOptions&) {
  std::vector<LinkStatus> records;
  for (const Component& c : design.components) {
    if (!c.external) continue;
    LinkStatus s;
    s.component = c.id;
    s.name = c.name;
    s.path = c.external->path;
    records.push_back(std::move(s));
  }
  for (const Feature& f : design.features) {
    if (!f.derived) continue;
    LinkStatus s;
    s.component = f.component;
    s.feature = f.id;
    s.name = f.name;
    records.push_back(std::move(s));
  }
  return records;
}

}  // namespace torv::kest::model
