/*
 * Builds the error values that the sweep and thread features return, so that each message starts
 * with the feature type's label. It also turns input keys and body ids into the names a user sees.
 * The two error builders read the same type label, and that label is empty when the context has no
 * type.
 */
#include <utility>

#include "sweep_common.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::features::detail {
namespace {

// Empty when the context has no type, so the message then starts with ": ".
std::string typeLabel(const RegenContext& context) {
  const model::FeatureType* type = context.type();
  return type ? type->label : std::string();
}

}  // namespace

// Both builders record their own place, not the caller's: every feature's
// failures then point at one spot.
core::Error refused(const RegenContext& context, std::string message) {
  return core::Error(core::code::refused, typeLabel(context) + ": " + message, core::SourceLocation::current());
}

// Keeps the kernel's error code and only prefixes its message, so callers can still tell kernel
// failures apart from refusals.
core::Error fromKernel(const RegenContext& context, const core::Error& error) {
  return core::Error(error.code, typeLabel(context) + ": " + error.message, core::SourceLocation::current());
}

// Falls back to the raw key when there is no type or the type has no input with that key.
std::string labelOf(const RegenContext& context, std::string_view key) {
  const model::FeatureType* type = context.type();
  const model::FeatureInput* input = type ? type->input(key) : nullptr;
  return input ? input->label : std::string(key);
}

// Gives the body's name in quotes, or "a body" when the id is not in the design.
std::string bodyLabel(const RegenContext& context, model::BodyId body) {
  const model::DesignBody* stored = context.design().findBody(body);
  return stored ? core::quoted(stored->name) : std::string("a body");
}

}  // namespace torv::kest::features::detail
