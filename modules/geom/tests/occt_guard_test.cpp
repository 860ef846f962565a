#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "fixtures.hpp"
#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

using namespace testing;

// The test program's main has called catchKernelSignals. raise() delivers the
// signal at once on this thread, as a fault in kernel code would.
TEST(KernelGuard, FaultsInsideTheGuardBecomeTheOperationsKernelError) {
  const struct {
    int signal;
    const char* name;
  } faults[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}};
  // Twice over: each fault leaves the guard and the signal ready for the next.
  for (int round = 0; round < 2; ++round) {
    for (const auto& fault : faults) {
      SCOPED_TRACE(fault.name);
      const auto r = occt::guarded<int>("Probe", [&]() -> core::Result<int> {
        raise(fault.signal);
        return 1;
      });
      ASSERT_TRUE(core::isError(r));
      EXPECT_EQ(core::errorOf(r).code, core::code::kernel);
      const std::string prefix = std::string("Probe failed in the geometry kernel: ") + fault.name;
      EXPECT_EQ(core::errorOf(r).message.rfind(prefix, 0), 0u) << core::errorOf(r).message;
    }
  }
  EXPECT_EQ(expectValue(occt::guarded<int>("Probe", []() -> core::Result<int> { return 7; })), 7);
}

TEST(KernelGuard, FaultInsideAQueryGivesItsFallback) {
  EXPECT_EQ(occt::guardedOr(-1, [] {
              raise(SIGSEGV);
              return 1;
            }),
            -1);
  EXPECT_EQ(occt::guardedOr(-1, [] { return 1; }), 1);
}

TEST(KernelGuard, FaultInAnInnerGuardStaysThere) {
  const auto r = occt::guarded<int>("Outer", []() -> core::Result<int> {
    const auto inner = occt::guarded<int>("Inner", []() -> core::Result<int> {
      raise(SIGSEGV);
      return 1;
    });
    return core::isError(inner) ? 2 : 3;
  });
  EXPECT_EQ(expectValue(r), 2);
}

// The handlers the program had (whatever its caller set up), not the kernel's.
TEST(KernelGuard, InterruptHangUpAndQuitStayThePrograms) {
  const auto handlerOf = [](int signal) {
    struct sigaction action {};
    EXPECT_EQ(sigaction(signal, nullptr, &action), 0);
    return reinterpret_cast<void*>(action.sa_sigaction);
  };
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    const void* kernels = handlerOf(fault);
    EXPECT_NE(kernels, reinterpret_cast<void*>(SIG_DFL)) << fault;
    for (int kept : {SIGINT, SIGHUP, SIGQUIT}) EXPECT_NE(handlerOf(kept), kernels) << kept;
  }
}

}  // namespace
}  // namespace torv::geom
