#include "step_document.hpp"

#include <IGESControl_Controller.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <XCAFApp_Application.hxx>

namespace torv::geom::step {
namespace {

void setUpKernelExchange() {
  STEPCAFControl_Controller::Init();
  IGESControl_Controller::Init();
  // The transfer messages would otherwise go to the console.
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
}

}  // namespace

Doc::Doc() {
  // A function-local static runs the set-up once, thread-safely.
  static const bool ready = (setUpKernelExchange(), true);
  (void)ready;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc_);
}

Doc::~Doc() {
  if (doc_.IsNull()) return;
  try {
    XCAFApp_Application::GetApplication()->Close(doc_);
  } catch (const Standard_Failure&) {
    // A document that cannot be closed is released with its handle.
  }
  doc_.Nullify();
}

std::mutex& exchangeMutex() {
  static std::mutex mutex;
  return mutex;
}

math::Matrix4 toMatrix(const gp_Trsf& t) {
  math::Matrix4 m;
  // Value includes the scale factor in the rotation columns.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[c * 4 + r] = t.Value(r + 1, c + 1);
    m.m[12 + r] = t.Value(r + 1, 4);
  }
  return m;
}

gp_Trsf toTrsf(const math::Matrix4& m) {
  const auto& e = m.m;
  gp_Trsf t;
  t.SetValues(e[0], e[4], e[8], e[12], e[1], e[5], e[9], e[13], e[2], e[6], e[10], e[14]);
  return t;
}

}  // namespace torv::geom::step
