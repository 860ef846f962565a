/*
 * Brings a drawing's placed views up to date with their designs. updateWith walks the views and
 * asks a DesignSource for each one. The source picks the design, fills in the stamp to record and
 * the view's status, or returns null to skip the view, and each view given a design is recomputed
 * and its annotations refreshed. updateViews resolves links on disk, opens each design file once
 * per pass and reports the files that failed to open. updateViewsFrom uses a design already in
 * memory. shadingFromFiles returns a shading function whose copies share one locked cache of
 * opened designs.
 */
#include "torv/drawing/view_updates.hpp"

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "torv/drawing/annotation_refresh.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/parts_list.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/regeneration.hpp"

namespace torv::kest::drawing {
namespace fs = std::filesystem;
namespace {

constexpr const char* kDesignNotOpened = "its design could not be opened: ";

// Rethrowing is how the message of a std::exception is recovered; anything else gets the fixed
// text.
std::string updateFailureText(const std::exception_ptr& thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown failure";
  }
}

// The design file loaded, regenerated when its results are not current;
// the load's message (or what it threw) when it could not be.
std::variant<std::unique_ptr<model::Design>, std::string> openLinkedDesign(const fs::path& path,
                                                                           const model::FeatureRegistry& registry) {
  try {
    auto design = std::make_unique<model::Design>(registry);
    auto loaded = model::loadDesign(*design, path, model::ResolveOptions{});
    if (core::isError(loaded)) return core::errorOf(loaded).message;
    // Regeneration's result is discarded, and the design is returned as regeneration left it.
    if (design->needsRegen()) (void)model::regenerate(*design);
    return design;
  } catch (...) {
    return updateFailureText(std::current_exception());
  }
}

// Brings one view up to date: its curves computed again, the view changed
// to them and its annotations refreshed; an error's message when it failed.
std::optional<std::string> recomputeView(DrawingFile& file, const PlacedView& view, const model::Design& design,
                                         const std::string& stamp) {
  // The curves are computed before anything changes, so a computation error leaves the view
  // untouched. The annotations, parts lists and title blocks are refreshed only after the view has
  // been changed.
  auto curves = computeView(design, view.definition);
  if (core::isError(curves)) return core::errorOf(curves).message;
  auto changed = changeView(file, view.name, view.definition, std::move(core::valueOf(curves)), stamp);
  if (core::isError(changed)) return core::errorOf(changed).message;
  refreshHoleTexts(file, design, view.name);
  refreshPartsLists(file, design, view.name);
  // Title blocks get today's text and an empty second text.
  fillTitleBlocks(file, design, todayText(), std::string());
  return std::nullopt;
}

// Views in these states are skipped and listed as left alone, never recomputed.
bool isLeftAlone(LinkState state) { return state == LinkState::unlinked || state == LinkState::otherDesign; }

// The designs one shading function and its copies opened; a null design
// stands for a file that failed to open and is not tried again.
struct Opened {
  // Guards the map and is held while a design is shaded.
  std::mutex lock;
  std::map<fs::path, std::shared_ptr<const model::Design>> designs;
};

}  // namespace

UpdateReport updateWith(DrawingFile& file, const DesignSource& source) {
  UpdateReport report;
  for (const PlacedView& view : viewsOf(file)) {
    std::string stamp;
    // The status starts as upToDate. The source may overwrite it, and it is reported only when the
    // view is left alone.
    ViewStatus status{view.name, LinkState::upToDate, {}};
    try {
      const model::Design* design = source(view, stamp, status);
      if (design == nullptr) {
        // A null design from an up-to-date view or a failed open is put in no list here;
        // updateViews adds its open failures afterwards.
        if (isLeftAlone(status.state)) report.left.push_back(std::move(status));
        continue;
      }
      if (auto failure = recomputeView(file, view, *design, stamp)) {
        report.failed.emplace_back(view.name, std::move(*failure));
        continue;
      }
      report.updated.push_back(view.name);
    } catch (...) {
      // Any exception, from the source or from the recompute, marks only this view as failed, and
      // the loop goes on to the next.
      report.failed.emplace_back(view.name, updateFailureText(std::current_exception()));
    }
  }
  return report;
}

core::Result<UpdateReport> updateViews(DrawingFile& file, const fs::path& drawingPath,
                                       const model::FeatureRegistry& registry, const UpdateOptions& options) {
  const fs::path folder = drawingFolderOf(drawingPath);
  // These designs live until the pass ends, so the pointers handed to updateWith stay valid, and
  // each path that loads is loaded once.
  std::map<fs::path, std::unique_ptr<model::Design>> opened;
  std::map<fs::path, std::string> failures;
  const DesignSource source = [&](const PlacedView& view, std::string& stamp,
                                  ViewStatus& status) -> const model::Design* {
    const auto resolved = resolveLink(view.link, folder, options.folders);
    status.state = resolved.state;
    status.design = resolved.path;
    if (isLeftAlone(resolved.state)) return nullptr;
    // Up-to-date views are recomputed only when options.all is set.
    if (resolved.state == LinkState::upToDate && !options.all) return nullptr;
    stamp = resolved.stamp;
    if (const auto it = opened.find(resolved.path); it != opened.end()) return it->second.get();
    auto design = openLinkedDesign(resolved.path, registry);
    if (auto* message = std::get_if<std::string>(&design)) {
      // A failed path is not put in opened, so a later view linking it tries again and its message
      // replaces this one.
      failures[resolved.path] = std::move(*message);
      return nullptr;
    }
    auto& kept = opened[resolved.path];
    kept = std::move(std::get<std::unique_ptr<model::Design>>(design));
    return kept.get();
  };
  UpdateReport report = updateWith(file, source);
  if (failures.empty()) return report;
  // The links are resolved again so that every view whose path failed gets a failure entry, since
  // updateWith skipped them when their source returned null.
  for (const PlacedView& view : viewsOf(file)) {
    const auto resolved = resolveLink(view.link, folder, options.folders);
    if (const auto it = failures.find(resolved.path); it != failures.end()) {
      report.failed.emplace_back(view.name, kDesignNotOpened + it->second);
    }
  }
  return report;
}

core::Result<UpdateReport> updateViewsFrom(DrawingFile& file, const model::Design& design, bool all) {
  // The design's stamp is taken once. If it cannot be had, the whole update returns that error and
  // no view is touched.
  auto current = model::stampOf(design);
  if (core::isError(current)) return core::errorOf(current);
  const std::string designStamp = core::valueOf(current);
  const DesignSource source = [&](const PlacedView& view, std::string& stamp, ViewStatus&) -> const model::Design* {
    // Only views linked to this design's identifier are updated; their paths are not looked at.
    if (view.link.designId != design.identifier) return nullptr;
    if (!all && view.link.stamp == designStamp) return nullptr;
    stamp = designStamp;
    return &design;
  };
  return updateWith(file, source);
}

ShadingFunction shadingFromFiles(const fs::path& drawingPath, const model::FeatureRegistry& registry,
                                 const std::vector<fs::path>& folders, int resolution) {
  // The cache is shared, so copies of the returned function open each design file only once.
  auto opened = std::make_shared<Opened>();
  // The registry is captured by reference and must outlive the returned function.
  return [folder = drawingFolderOf(drawingPath), &registry, folders, resolution,
          opened](const PlacedView& view) -> std::optional<ShadedPicture> {
    const auto resolved = resolveLink(view.link, folder, folders);
    if (isLeftAlone(resolved.state)) return std::nullopt;
    // Held through the shading too, so one design is never worked on by
    // two painters at once.
    std::lock_guard hold(opened->lock);
    auto it = opened->designs.find(resolved.path);
    if (it == opened->designs.end()) {
      auto design = openLinkedDesign(resolved.path, registry);
      std::shared_ptr<const model::Design> kept;
      // A failed open is cached as a null design, so it is not tried again.
      if (auto* made = std::get_if<std::unique_ptr<model::Design>>(&design)) kept = std::move(*made);
      it = opened->designs.emplace(resolved.path, std::move(kept)).first;
    }
    if (!it->second) return std::nullopt;
    try {
      auto picture = shadeView(*it->second, view, resolution);
      // Shading errors and exceptions both give no picture.
      if (core::isError(picture)) return std::nullopt;
      return std::move(core::valueOf(picture));
    } catch (...) {
      return std::nullopt;
    }
  };
}

}  // namespace torv::kest::drawing
