#include "torv/model/design.hpp"

namespace torv::kest::model {

// A rigid occurrence places everything inside it as its component does, so
// the placements it kept for its inner occurrences go.
bool Design::setFlexible(OccurrenceId id, bool flexible) {
  Occurrence* o = findOccurrence(id);
  if (!o) return false;
  o->flexible = flexible;
  if (!flexible) o->inner.clear();
  return true;
}

}  // namespace torv::kest::model
