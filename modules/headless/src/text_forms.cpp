#include "torv/headless/text_forms.hpp"

namespace torv::kest::headless {

std::string counted(std::size_t count, const std::string& singular, const std::string& plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

}  // namespace torv::kest::headless
