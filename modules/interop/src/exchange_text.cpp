/*
 * Small helpers that give the import code lower-cased text and a path's display text through the
 * core library.
 */
#include "torv/core/platform.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/interop/sketch_import.hpp"

namespace torv::kest::interop::detail {

std::string lowercased(std::string text) { return core::asciiLower(text); }

std::string pathText(const std::filesystem::path& path) { return core::platform::pathText(path); }

}  // namespace torv::kest::interop::detail
