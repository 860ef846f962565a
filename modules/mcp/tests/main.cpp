#include <gtest/gtest.h>

#include "torv/features/work_geometry.hpp"
#include "torv/geom/occt.hpp"
#include "torv/model/feature_type.hpp"

// The server's designs are built on the process registry, which the program
// fills before it serves; the kernel would print among the test output.
int main(int argc, char** argv) {
  torv::geom::occt::quietKernelMessages();
  torv::geom::occt::catchKernelSignals();
  torv::kest::features::registerFeatures(torv::kest::model::featureRegistry());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
