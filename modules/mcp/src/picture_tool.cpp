#include "picture_tool.hpp"

#include <string>
#include <utility>

#include "design_file_tools.hpp"
#include "torv/mcp/base64.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/view/analysis_colouring.hpp"
#include "torv/view/picture.hpp"
#include "torv/view/picture_names.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

view::ImageOptions pictureOptions(const Json& args) {
  view::ImageOptions options;
  // The renderer refuses a view it does not know.
  options.view = textArgument(args, "view", "iso");
  options.style = orToolError(view::styleNamed(textArgument(args, "style", "shaded_edges")));
  // The renderer refuses sizes it cannot draw.
  options.width = wholeNumberArgument(args, "width", options.width);
  options.height = wholeNumberArgument(args, "height", options.height);
  // The JSON library's lookup: another kind leaves as its type error.
  options.transparent = args.value("transparent", false);
  const std::string section = textArgument(args, "section", "");
  if (!section.empty()) options.scene.section = orToolError(view::sectionNamed(section));
  options.scene.analysis.kind = orToolError(view::analysisNamed(textArgument(args, "analysis", "none")));
  return options;
}

// The picture, its PNG bytes and their Base64 text can each be tens of
// megabytes: each goes as soon as the next is made, and the text is moved
// into the item, never copied.
Json imageItem(const model::Design& design, const view::ImageOptions& options) {
  std::string data;
  {
    std::string png;
    {
      const render::RasterImage image = orToolError(view::renderImage(design, options));
      png = view::encodePng(image);
    }
    if (png.empty()) throw ToolError("The picture could not be encoded as a PNG.");
    data = base64Encode(png);
  }
  Json item = Json::object();
  item["type"] = "image";
  item["data"] = std::move(data);
  item["mimeType"] = "image/png";
  return item;
}

}  // namespace

Json renderImageTool(McpSession& session, const Json& args) {
  const view::ImageOptions options = pictureOptions(args);
  Json content = Json::array();
  content.push_back(imageItem(*session.design, options));
  const std::string saveTo = pathArgument(args, "save_to");
  if (!saveTo.empty()) {
    const core::Result<bool> saved = view::writeImage(*session.design, requestPath(saveTo), options);
    content.push_back(textContent(core::isError(saved) ? core::errorOf(saved).message : "Saved " + saveTo));
  }
  Json result = Json::object();
  result["content"] = std::move(content);
  return result;
}

}  // namespace torv::kest::headless
