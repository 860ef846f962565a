/*
 * Copies a layout's paper size, orientation, margins and plot settings into its page setup, adds
 * page setups by name, and lists layout names in tab order.
 */
#include <algorithm>
#include <cmath>

#include "torv/engine/layout.hpp"
#include "torv/engine/page_setup.hpp"

namespace torv::engine {

// A name already in the table leaves that record untouched and gives nullptr; a new record also
// stores the name inside itself.
PageSetup* PageSetupTable::add(const std::string& name) {
  const auto [slot, added] = try_emplace(name);
  if (!added) return nullptr;
  slot->second.name = name;
  return &slot->second;
}

void Layout::syncPageSetup() {
  // Dividing each layout length by this factor gives the page setup's units.
  const double factor = unitFactor(pageSetup);
  const double width = paperWidth / factor;
  const double height = paperHeight / factor;
  // Only a paper of another size replaces the pair: a turned sheet keeps it.
  const double longer = std::max(pageSetup.paperWidth, pageSetup.paperHeight);
  const double shorter = std::min(pageSetup.paperWidth, pageSetup.paperHeight);
  if (std::abs(std::max(width, height) - longer) >= 1e-6 || std::abs(std::min(width, height) - shorter) >= 1e-6) {
    pageSetup.paperWidth = width;
    pageSetup.paperHeight = height;
  }
  pageSetup.landscape = landscape;
  const double left = marginLeft / factor;
  const double right = marginRight / factor;
  const double top = marginTop / factor;
  const double bottom = marginBottom / factor;
  // When the orientation disagrees with the stored paper's shape, the margins turn a quarter: top
  // goes left, bottom right, right top, left bottom.
  if (landscape == (pageSetup.paperWidth >= pageSetup.paperHeight)) {
    pageSetup.marginLeft = left, pageSetup.marginRight = right;
    pageSetup.marginTop = top, pageSetup.marginBottom = bottom;
  } else {
    pageSetup.marginLeft = top, pageSetup.marginRight = bottom;
    pageSetup.marginTop = right, pageSetup.marginBottom = left;
  }
  pageSetup.plotDevice = plotDevice;
  pageSetup.plotStyleTable = plotStyleTable;
  pageSetup.plotWithLineweights = plotWithLineweights;
}

std::vector<std::string> LayoutTable::namesInTabOrder() const {
  std::vector<const Layout*> layouts;
  for (const auto& [key, layout] : records) layouts.push_back(layout.get());
  std::sort(layouts.begin(), layouts.end(), [](const Layout* a, const Layout* b) {
    // Equal tab orders fall back to the name, so the order does not depend on the records' key
    // order.
    return a->tabOrder != b->tabOrder ? a->tabOrder < b->tabOrder : a->name < b->name;
  });
  std::vector<std::string> names;
  for (const Layout* layout : layouts) names.push_back(layout->name);
  return names;
}

}  // namespace torv::engine
