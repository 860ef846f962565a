// Text as code points. Over-long forms and surrogates are let through as
// they are; the font draws whatever it holds for them.
#include "text/text_decode.hpp"

namespace torv::kest::sketch::detail {
namespace {

// Continuation bytes after a lead byte; 0 for a byte that leads nothing.
std::size_t continuationsAfter(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return 0;
}

}  // namespace

std::vector<std::uint32_t> codePointsOf(std::string_view text) {
  std::vector<std::uint32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    std::size_t more = continuationsAfter(lead);
    if (more == 0 || more >= text.size() - i) {
      out.push_back('?');
      ++i;
      continue;
    }
    std::uint32_t code = lead & (0x3F >> more);
    bool sound = true;
    for (std::size_t k = 1; k <= more; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      sound = sound && (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    out.push_back(sound ? code : '?');
    i += more + 1;
  }
  return out;
}

}  // namespace torv::kest::sketch::detail
