#include "torv/geom/kernel_version.hpp"

#include <Standard_Version.hxx>

namespace torv::geom {

KernelVersion kernelVersion() {
  // This kernel release has no run-time query of its extended version; the
  // macro of the headers we build against is the same text.
  return {true, "Open CASCADE Technology", OCC_VERSION_STRING_EXT};
}

}  // namespace torv::geom
