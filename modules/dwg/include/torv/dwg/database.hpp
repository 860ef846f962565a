#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/block.hpp"
#include "torv/dwg/entity.hpp"
#include "torv/dwg/layer_state.hpp"
#include "torv/dwg/layout.hpp"
#include "torv/dwg/material.hpp"
#include "torv/dwg/named_table.hpp"
#include "torv/dwg/object_records.hpp"
#include "torv/dwg/object_styles.hpp"
#include "torv/dwg/table_records.hpp"
#include "torv/dwg/visual_style.hpp"

namespace kdraw {

// One DWG or DXF drawing as the library holds it. A new database holds the
// contents of a new drawing: a few header variables, the layer "0", the
// linetypes "ByBlock", "ByLayer" and "Continuous" and the text style
// "Standard". It owns everything in it: records by value, entities alone,
// which is why it moves but does not copy. One thread at a time.
struct Database {
  Database();
  Database(Database&&) = default;
  Database& operator=(Database&&) = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() = default;

  // Header variables by their full name ("$ACADVER"), case included.
  std::map<std::string, HeaderValue> header;
  std::vector<Layout> layouts;
  NamedTable<Layer> layers;
  NamedTable<Linetype> linetypes;
  NamedTable<TextStyle> textStyles;  // named styles only
  // Font files of shape-file text styles, each once; those styles have no
  // name and are not in textStyles.
  std::vector<std::string> shapeFiles;
  NamedTable<DimStyle> dimStyles;
  NamedTable<TableStyle> tableStyles;
  NamedTable<MLeaderStyle> mleaderStyles;
  NamedTable<MLineStyle> mlineStyles;
  NamedTable<Group> groups;
  NamedTable<View> views;
  NamedTable<Ucs> ucsTable;
  NamedTable<LayerState> layerStates;
  std::vector<LayerFilter> layerFilters;  // the top-level ones
  NamedTable<PlotSettings> pageSetups;
  std::vector<Scale> scales;
  std::vector<Material> materials;
  std::vector<VisualStyle> visualStyles;
  std::optional<Sun> sun;
  std::optional<ActiveViewport> activeViewport;
  std::int32_t previewType = 0;  // 2 bitmap, 6 PNG, 0 none
  std::vector<std::uint8_t> preview;
  // The variable dictionary: name ("CTABLESTYLE") to value text.
  std::map<std::string, std::string, CaseInsensitiveLess> dictionaryVariables;
  // Including "*Model_Space" and "*Paper_Space" when the source has them.
  NamedTable<Block> blocks;
  std::vector<std::unique_ptr<Entity>> modelSpace;  // in the order added
  std::vector<std::unique_ptr<Entity>> paperSpace;  // each with its paper-space flag set

  // The readers never fail: a missing variable, or one holding a kind that
  // does not convert, gives the fallback. An integer reads as a real; a
  // real reads as an integer truncated toward zero when it fits.
  [[nodiscard]] double headerReal(const std::string& name, double fallback) const;
  [[nodiscard]] std::int64_t headerInt(const std::string& name, std::int64_t fallback) const;
  [[nodiscard]] Point3 headerPoint(const std::string& name, Point3 fallback) const;
  [[nodiscard]] std::string headerString(const std::string& name, const std::string& fallback) const;
  [[nodiscard]] bool hasHeader(const std::string& name) const;
  // Null when the variable is missing.
  [[nodiscard]] const HeaderValue* findHeader(const std::string& name) const;
  [[nodiscard]] HeaderValue* findHeader(const std::string& name);

  // Each creates the variable when missing and replaces whatever it held.
  void setHeaderReal(const std::string& name, double value);
  void setHeaderInt(const std::string& name, std::int64_t value);
  void setHeaderPoint(const std::string& name, Point3 value);
  void setHeaderString(const std::string& name, std::string value);

  // Each returns the stored entity, valid while the database holds it.
  Entity* addModelSpaceEntity(std::unique_ptr<Entity> entity);
  // Sets the entity's paper-space flag.
  Entity* addPaperSpaceEntity(std::unique_ptr<Entity> entity);
  // Entities of model space and paper space; those inside blocks do not count.
  [[nodiscard]] std::size_t entityCount() const noexcept;

  // Names the record behind each 1005 extended-data item of every entity in
  // model space, paper space and the blocks: an item whose value is a
  // hexadecimal handle (blanks and tabs ignored) that the index holds gets
  // the index's table name ("LAYER") and record name in refTable and
  // refName. Other items stay as they are.
  // Completes the name, number and shape file of every shape entity from
  // the shape files the database names (its list, then the shapes' own),
  // found in the folders in order. Returns how many shapes stay unresolved.
  std::uint64_t resolveShapeNames(const std::vector<std::filesystem::path>& folders);

  void resolveXdataHandles(const std::map<std::uint64_t, std::pair<std::string, std::string>>& index);
};

}  // namespace kdraw
