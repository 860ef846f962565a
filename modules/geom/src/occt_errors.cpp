#include <signal.h>

#include <iterator>
#include <mutex>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <OSD.hxx>
#include <OSD_SIGILL.hxx>

#include "occt_bridge.hpp"

namespace torv::geom::occt {

core::Error kernelError(const std::string& operation, const char* detail, core::SourceLocation where) {
  std::string message = operation + " failed in the geometry kernel";
  if (detail != nullptr && *detail != '\0') {
    message += ": ";
    message += detail;
  }
  return core::Error(core::code::kernel, std::move(message), where);
}

void quietKernelMessages() {
  // The messenger is process-wide; clearing its printers once is enough, and
  // call_once keeps two first callers from editing the list together.
  static std::once_flag once;
  std::call_once(once, [] {
    try {
      Message::DefaultMessenger()->ChangePrinters().Clear();
    } catch (const Standard_Failure&) {
      // Without a messenger there is nothing that could print.
    }
  });
}

void catchKernelSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The kernel takes over interrupt, hang-up and quit as well, turning them
    // into a failure of the operation that happens to run (and dropping an
    // interrupt between operations). They belong to the program: put its own
    // handlers back.
    constexpr int kept[] = {SIGINT, SIGHUP, SIGQUIT};
    struct sigaction before[std::size(kept)];
    for (std::size_t i = 0; i < std::size(kept); ++i) sigaction(kept[i], nullptr, &before[i]);
    // No floating-point traps: the geometry code tests for infinities and NaN
    // itself and relies on IEEE arithmetic producing them.
    OSD::SetSignal(OSD_SignalMode_Set, false);
    for (std::size_t i = 0; i < std::size(kept); ++i) sigaction(kept[i], &before[i], nullptr);
  });
}

void afterKernelFailure(const Standard_Failure& failure) noexcept {
  if (!failure.IsKind(STANDARD_TYPE(OSD_SIGILL))) return;
  sigset_t illegal;
  sigemptyset(&illegal);
  sigaddset(&illegal, SIGILL);
  pthread_sigmask(SIG_UNBLOCK, &illegal, nullptr);
}

}  // namespace torv::geom::occt
