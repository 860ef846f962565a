/*
 * Appends one operation's made entities and constraints to those collected so far, keeping their
 * order.
 */
#include "sketch_applied.hpp"

namespace torv::kest::script {

void collectMade(sketch::Made& into, const sketch::Made& made) {
  into.entities.insert(into.entities.end(), made.entities.begin(), made.entities.end());
  into.constraints.insert(into.constraints.end(), made.constraints.begin(), made.constraints.end());
}

}  // namespace torv::kest::script
