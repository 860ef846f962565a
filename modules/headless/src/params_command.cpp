/*
 * Lists a design's parameters, either as a tab-separated table with a header row or as a JSON
 * array. Both forms take the expression and kind from the same helpers. The text form puts an
 * error in place of the value. JSON always includes the value text and the raw number, and adds
 * error and comment keys only when they are present.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_support.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/read_commands.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::headless {
namespace {

// A text that could not be read is kept as it was typed, and shown so.
const std::string& expressionText(const params::Parameter& p) {
  return p.unreadText.empty() ? p.expression.text() : p.unreadText;
}

// Every kind other than user is shown as "model".
const char* kindWord(const params::Parameter& p) { return p.kind == params::Parameter::user ? "user" : "model"; }

void writeParamsText(std::ostream& out, const params::ParameterTable& table) {
  out << "name\texpression\tvalue\tkind\tcomment\n";
  for (const params::Parameter& p : table.parameters()) {
    out << p.name << "\t" << expressionText(p) << "\t";
    if (p.error)
      out << "error: " << *p.error;
    else
      out << table.valueText(p.id);
    out << "\t" << kindWord(p) << "\t" << p.comment << "\n";
  }
}

nlohmann::ordered_json paramsJson(const params::ParameterTable& table) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const params::Parameter& p : table.parameters()) {
    // internalValue is the raw stored number, placed beside the formatted value text.
    nlohmann::ordered_json entry{{"id", p.id},
                                 {"name", p.name},
                                 {"kind", kindWord(p)},
                                 {"expression", expressionText(p)},
                                 {"value", table.valueText(p.id)},
                                 {"internalValue", p.value.value}};
    if (p.error) entry["error"] = *p.error;
    // The comment key is left out when the comment is empty, while the text form always writes the
    // column.
    if (!p.comment.empty()) entry["comment"] = p.comment;
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace

int paramsCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = designWord(options, "Usage: quorvane-cli params <design> [--json]");
  model::Design design(model::featureRegistry());
  (void)openDesign(design, path, err);
  if (options.json)
    writeJson(out, paramsJson(design.parameters));
  else
    writeParamsText(out, design.parameters);
  // Listing always exits 0, even for parameters in error.
  return 0;
}

}  // namespace torv::kest::headless
