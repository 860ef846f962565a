#include "dxf_sections.hpp"

// The section readers that later work fills in. Until then each passes its
// section over with the same stopping rules, so that the load walks a file
// exactly as it will once they read.
namespace torv::io::dxf {
namespace {

// Reads up to 0 "ENDSEC" (and 0 "EOF" when `stopAtEof`) or a failed read.
void passOver(std::istream& in, GroupCodePair& pair, bool stopAtEof) {
  while (readGroupCodePair(in, pair)) {
    if (pair.code == 0 && (pair.value == "ENDSEC" || (stopAtEof && pair.value == "EOF"))) return;
  }
}

void passOverOwnPairs(std::istream& in) {
  GroupCodePair pair;
  passOver(in, pair, true);
}

}  // namespace


void readAcdsDataSection(std::istream& in, engine::Drawing&) { passOverOwnPairs(in); }

}  // namespace torv::io::dxf
