#include <mutex>

#include <Message.hxx>
#include <Message_Messenger.hxx>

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

}  // namespace torv::geom::occt
