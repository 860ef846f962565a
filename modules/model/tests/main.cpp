#include <gtest/gtest.h>

#include "torv/geom/occt.hpp"

// The kernel would print its messages among the test output.
int main(int argc, char** argv) {
  torv::geom::occt::quietKernelMessages();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
