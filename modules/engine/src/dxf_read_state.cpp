/*
 * Keeps one reader state per thread; resetReadState swaps in a default-constructed one.
 */
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

thread_local DxfReadState tState;

}  // namespace

DxfReadState& readState() noexcept { return tState; }

void resetReadState() { tState = DxfReadState{}; }

}  // namespace torv::io::dxf
