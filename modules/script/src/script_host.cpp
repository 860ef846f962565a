#include "torv/script/script_host.hpp"

#include <fstream>
#include <iterator>

#include <pybind11/embed.h>

#include "torv/script/design_ref.hpp"

namespace torv::kest::script {

namespace py = pybind11;

// The interpreter lives exactly as long as this guard. The binding library
// would put an empty entry at the front of sys.path, which lets a module in
// the working folder (a json.py) shadow the standard library; it is left out,
// and runFile gives a script its own folder instead, as python3 does. Hidden
// like the binding library's own types, which it holds.
struct __attribute__((visibility("hidden"))) ScriptHost::Guard {
  py::scoped_interpreter interpreter{true, 0, nullptr, false};
};

ScriptHost::ScriptHost() = default;
ScriptHost::~ScriptHost() = default;

ScriptHost& scriptHost() {
  static auto* host = new ScriptHost();
  return *host;
}

bool ScriptHost::start() {
  if (started_) return true;
  std::string failure;
  try {
    auto guard = std::make_unique<Guard>();
    guard_.reset();
    guard_ = std::move(guard);
    py::module_::import("quorvane");
    started_ = true;
    return true;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // The exception is gone by now: releasing the guard finalises the
  // interpreter, which a live Python error must not outlast.
  lastError_ = "Python could not be started: " + failure;
  guard_.reset();
  return false;
}

namespace {

// Points sys.stdout and sys.stderr at one buffer and puts the script's
// streams back on every way out.
class StreamSwap {
 public:
  StreamSwap(py::module_ sys, const py::object& buffer)
      : sys_(std::move(sys)), out_(sys_.attr("stdout")), err_(sys_.attr("stderr")) {
    sys_.attr("stdout") = buffer;
    sys_.attr("stderr") = buffer;
  }
  StreamSwap(const StreamSwap&) = delete;
  StreamSwap& operator=(const StreamSwap&) = delete;
  ~StreamSwap() {
    if (restored_) return;
    // A destructor cannot report; a failed restore only loses the streams.
    if (PyObject_SetAttrString(sys_.ptr(), "stdout", out_.ptr()) != 0) PyErr_Clear();
    if (PyObject_SetAttrString(sys_.ptr(), "stderr", err_.ptr()) != 0) PyErr_Clear();
  }
  void restore() {
    restored_ = true;
    sys_.attr("stdout") = out_;
    sys_.attr("stderr") = err_;
  }

 private:
  py::module_ sys_;
  py::object out_, err_;
  bool restored_ = false;
};

// SystemExit ends a run well with no status or a zero integer (bool counts).
void noteExit(const py::error_already_set& e, RunResult& result) {
  py::object code = e.value().attr("code");
  if (code.is_none() || (PyLong_Check(code.ptr()) && !py::bool_(code))) {
    result.ok = true;
    return;
  }
  result.error = "The script ended with exit status " + py::str(code).cast<std::string>() + ".";
}

// The binding library's text of a Python error (type, message, frames),
// with the type named as Python's own tracebacks name it: a class of a module
// other than builtins and __main__ carries its module ("quorvane.Error").
std::string errorText(const py::error_already_set& e) {
  std::string text = e.what();
  std::string shortName = reinterpret_cast<PyTypeObject*>(e.type().ptr())->tp_name;
  py::object module = py::getattr(e.type(), "__module__", py::none());
  py::object qualName = py::getattr(e.type(), "__qualname__", py::none());
  if (!py::isinstance<py::str>(module) || !py::isinstance<py::str>(qualName)) return text;
  auto moduleName = module.cast<std::string>();
  if (moduleName == "builtins" || moduleName == "__main__" || shortName.find('.') != std::string::npos ||
      text.rfind(shortName, 0) != 0)
    return text;
  return moduleName + "." + qualName.cast<std::string>() + text.substr(shortName.size());
}

void execute(const std::string& source, const std::string& fileName, const py::module_& builtins,
             const py::dict& globals, RunResult& result) {
  try {
    py::object code = builtins.attr("compile")(py::str(source), py::str(fileName), "exec");
    builtins.attr("exec")(code, globals);
    result.ok = true;
  } catch (py::error_already_set& e) {
    if (e.matches(PyExc_SystemExit))
      noteExit(e, result);
    else
      result.error = errorText(e);
  }
}

void runStarted(const std::string& source, const std::string& fileName,
                const std::vector<std::string>& args, RunResult& result) {
  py::module_ sys = py::module_::import("sys");
  py::module_ builtins = py::module_::import("builtins");
  py::object buffer = py::module_::import("io").attr("StringIO")();
  StreamSwap swap(sys, buffer);
  py::list argv;
  argv.append(py::str(fileName));
  for (const auto& arg : args) argv.append(py::str(arg));
  sys.attr("argv") = argv;
  py::dict globals;
  globals["__builtins__"] = builtins;
  globals["__name__"] = "__main__";
  globals["__file__"] = py::str(fileName);
  execute(source, fileName, builtins, globals, result);
  swap.restore();
  result.output = buffer.attr("getvalue")().cast<std::string>();
}

}  // namespace

namespace {

std::size_t openTransactionsOf(const std::shared_ptr<DesignRef>& holder) {
  return holder && holder->design ? holder->design->openTransactions.size() : 0;
}

// A transaction the script opened and never closed would let the caller save
// a half change: it is cancelled, and the run fails unless it failed already.
void cancelLeftTransactions(const std::shared_ptr<DesignRef>& holder, std::size_t openBefore, RunResult& result) {
  // A script block whose objects all went without an exit has cancelled
  // itself already, but its count still tells that it was left open.
  const bool blockLeft = holder && holder->design && holder->openTransactions > 0;
  if (openTransactionsOf(holder) <= openBefore && !blockLeft) return;
  cancelScriptTransactions(*holder);
  holder->design->endTransaction(openBefore + 1, false);
  holder->openTransactions = 0;
  if (!result.ok) return;
  result.ok = false;
  result.error = "The script left a transaction open.";
}

}  // namespace

RunResult ScriptHost::run(const std::string& source, const std::string& fileName,
                          const std::vector<std::string>& args) {
  RunResult result;
  if (!started_) {
    result.error = lastError_.empty() ? "Python is not running." : lastError_;
    return result;
  }
  const auto holder = currentDesignRef();
  const auto openBefore = openTransactionsOf(holder);
  try {
    runStarted(source, fileName, args, result);
  } catch (const std::exception& e) {
    result = RunResult{.ok = false, .output = {}, .error = e.what()};
  }
  cancelLeftTransactions(holder, openBefore, result);
  return result;
}

namespace {

// Puts a script's own folder first on sys.path for its run only, so that it
// imports the modules beside it.
class ScriptFolderOnPath {
 public:
  explicit ScriptFolderOnPath(const std::filesystem::path& script) {
    std::error_code failed;
    auto folder = std::filesystem::absolute(script, failed).parent_path();
    if (failed) return;
    try {
      folder_ = py::str(folder.string());
      py::module_::import("sys").attr("path").attr("insert")(0, folder_);
    } catch (const std::exception&) {
      folder_ = py::object();
    }
  }
  ScriptFolderOnPath(const ScriptFolderOnPath&) = delete;
  ScriptFolderOnPath& operator=(const ScriptFolderOnPath&) = delete;
  ~ScriptFolderOnPath() {
    if (!folder_) return;
    try {
      py::list path = py::module_::import("sys").attr("path");
      if (path.contains(folder_)) path.attr("remove")(folder_);
    } catch (const std::exception&) {
      // The script replaced sys.path by something else: nothing of ours is left in it.
    }
  }

 private:
  py::object folder_;
};

}  // namespace

RunResult ScriptHost::runFile(const std::filesystem::path& script, const std::vector<std::string>& args) {
  const RunResult unreadable{.ok = false, .output = {}, .error = "The script " + script.string() + " cannot be read."};
  // A folder opens for reading here and reads as empty, which would run as
  // an empty script.
  std::error_code failed;
  if (std::filesystem::is_directory(script, failed)) return unreadable;
  std::ifstream in(script, std::ios::binary);
  if (!in) return unreadable;
  std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return unreadable;
  if (!started_) return run(source, script.string(), args);
  ScriptFolderOnPath folder(script);
  return run(source, script.string(), args);
}

}  // namespace torv::kest::script
