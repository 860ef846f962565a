/*
 * Builds STL export options. The only work here is mapping the scope word to its enum; binary,
 * deviation, angle and unit are copied as given.
 */
#include "stl_export_options.hpp"

#include "torv/script/script_error.hpp"

namespace torv::kest::script {

interop::StlExportOptions stlExportOptionsFrom(bool binary, const std::string& scope, double deviation, double angle,
                                               const std::string& unit) {
  interop::StlExportOptions options;
  options.binary = binary;
  // The match is exact and case-sensitive, so "Body" or " body" raise the error.
  if (scope == "whole")
    options.scope = interop::StlScope::whole;
  else if (scope == "body")
    options.scope = interop::StlScope::body;
  else if (scope == "component")
    options.scope = interop::StlScope::component;
  else
    raiseScriptError("\"" + scope + "\" is not what an STL export holds: whole, body or component.");
  options.deviation = deviation;
  options.angle = angle;
  options.unit = unit;
  return options;
}

}  // namespace torv::kest::script
