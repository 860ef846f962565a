#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "torv/core/platform.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/external_link.hpp"

// Links to other design files as they stand, and where links found in
// files on disk lead. Linked files are only read, as regular files through
// the design-file readers; nothing is written through a link path.
namespace torv::kest::model {
namespace {

LinkStatus statusOfLink(const ExternalLink& link, LinkStatus status) {
  status.path = link.path;
  status.resolved = link.resolved;
  status.outOfDate = link.outOfDate;
  status.found = link.found;
  status.by = link.resolved ? LinkResolution::storedPath : LinkResolution::notFound;
  return status;
}

// The path when it names an existing regular file (links to it followed).
std::filesystem::path regularFileOrNothing(const std::filesystem::path& candidate) {
  std::error_code ec;
  return std::filesystem::is_regular_file(candidate, ec) ? candidate : std::filesystem::path();
}

}  // namespace

std::string_view linkResolutionText(LinkResolution by) {
  switch (by) {
    case LinkResolution::storedPath: return "stored path";
    case LinkResolution::parentFolder: return "parent folder";
    case LinkResolution::searchPath: return "search path";
    case LinkResolution::asked: return "asked";
    case LinkResolution::notFound: break;
  }
  return "not found";
}

LinkStatus linkStatusOf(const Design& design, ComponentId component) {
  LinkStatus status;
  status.component = component;
  const Component* c = design.findComponent(component);
  if (!c || !c->external) return status;
  status.name = c->name;
  return statusOfLink(*c->external, std::move(status));
}

LinkStatus linkStatusOf(const Design& design, FeatureId feature) {
  LinkStatus status;
  status.feature = feature;
  const Feature* f = design.feature(feature);
  if (!f || !f->derived) return status;
  status.component = f->component;
  status.name = f->name;
  return statusOfLink(f->derived->link, std::move(status));
}

std::filesystem::path resolveLinkFrom(const std::filesystem::path& file, const DesignLink& link) {
  const std::filesystem::path p(std::u8string(link.path.begin(), link.path.end()));
  const std::filesystem::path folder = file.parent_path();
  const std::filesystem::path stored = fullPath(p.is_absolute() ? p : folder / p);
  if (auto found = regularFileOrNothing(stored); !found.empty()) return found;
  if (p.filename().empty()) return {};
  return regularFileOrNothing(fullPath(folder / p.filename()));
}

// Depth first, the last link of a file followed first; the visited set
// reads every file once, so rings of files end the walk.
std::optional<std::string> placesDesign(const std::filesystem::path& file, std::string_view identifier) {
  std::vector<std::pair<std::filesystem::path, std::string>> stack{{fullPath(file), std::string()}};
  std::set<std::filesystem::path> visited;
  while (!stack.empty()) {
    auto [at, chain] = std::move(stack.back());
    stack.pop_back();
    if (!visited.insert(at).second) continue;
    auto links = readDesignLinks(at);
    if (core::isError(links)) continue;
    for (const DesignLink& link : core::valueOf(links)) {
      if (link.design == identifier) return chain;
      std::filesystem::path next = resolveLinkFrom(at, link);
      if (next.empty()) continue;
      std::string longer = chain.empty() ? chain : chain + ", ";
      longer += core::platform::pathText(next.filename());
      stack.emplace_back(std::move(next), std::move(longer));
    }
  }
  return std::nullopt;
}

}  // namespace torv::kest::model
