#include <gtest/gtest.h>

#include "torv/geom/occt.hpp"

// The kernel would print its messages among the test output, and a fault in
// its code would end the test program instead of failing one test.
int main(int argc, char** argv) {
  torv::geom::occt::quietKernelMessages();
  torv::geom::occt::catchKernelSignals();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
