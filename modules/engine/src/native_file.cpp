/*
 * Loads and saves the native drawing file as JSON text. Loading reads the whole file and checks
 * the "format" member. It then runs each step from loadSteps in the table's fixed order, and each
 * step reads its own member of the root into the drawing. Saving runs every root writer into one
 * object, refuses any non-finite real, and dumps the text before the target file is opened. Both
 * directions return an empty string on success and a message otherwise; exceptions raised while
 * parsing, reading or building the text become that message.
 */
#include "torv/engine/native_file.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "native_members.hpp"

namespace torv::io::native {
namespace {

// The nearest member above a real that is not finite. Such a number would
// be written as null, which fails the load: the save must not succeed.
std::optional<std::string> nonFiniteMember(const Json& value, const std::string& member) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    return std::isfinite(number) ? std::nullopt : std::optional<std::string>(member);
  }
  // Object members report their own name, while array elements keep the name of their parent. A
  // NaN inside "points":[...] therefore reports "points".
  if (value.is_object()) {
    for (const auto& [name, element] : value.items())
      if (auto found = nonFiniteMember(element, name)) return found;
  } else if (value.is_array()) {
    for (const Json& element : value)
      if (auto found = nonFiniteMember(element, member)) return found;
  }
  return std::nullopt;
}

std::string systemMessage(int error) { return std::error_code(error, std::generic_category()).message(); }

// Writes the whole text in place; empty on success.
std::string writeText(const std::filesystem::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return "Cannot open file for writing: " + path.string();
  // errno is cleared before each call so that a code left over from earlier is not blamed. If a
  // call fails without setting errno, EIO is reported instead.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int writeError = errno;
  errno = 0;
  // The file is closed even after a failed write, and the write error is reported ahead of the
  // close error.
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  if (!written) return "Save error: " + systemMessage(writeError ? writeError : EIO);
  if (!closed) return "Save error: " + systemMessage(closeError ? closeError : EIO);
  return {};
}

std::string buildText(const engine::Drawing& drawing, std::string& text) {
  Json root = Json::object();
  for (RootWriter write : rootWriters()) write(drawing, root);
  if (auto member = nonFiniteMember(root, ""))
    return "Save error: the drawing holds a number that is not finite (\"" + *member + "\")";
  // The strict handler makes dump throw on invalid UTF-8, which saveNative reports as a save
  // error. Passing false keeps non-ASCII characters unescaped.
  text = root.dump(2, ' ', false, Json::error_handler_t::strict);
  return {};
}

void applyMembers(LoadContext& context) {
  for (const LoadStep& step : loadSteps()) {
    if (!step.read) continue;
    // A step with no member name receives the whole root; this is how the binding and shape passes
    // run. A step whose member is absent is skipped, and the drawing keeps what it held.
    if (step.member.empty()) {
      step.read(context.root, context);
      continue;
    }
    const auto found = context.root.find(step.member);
    if (found != context.root.end()) step.read(*found, context);
  }
}

thread_local const engine::Drawing* tDrawingBeingSaved = nullptr;

}  // namespace

SavingMark::SavingMark(const engine::Drawing& drawing) { tDrawingBeingSaved = &drawing; }

SavingMark::~SavingMark() { tDrawingBeingSaved = nullptr; }

const engine::Drawing* drawingBeingSaved() noexcept { return tDrawingBeingSaved; }

std::string loadNative(engine::Drawing& drawing, const std::filesystem::path& path) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "Cannot open file: " + path.string();
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return "Load error: " + systemMessage(EIO);
    const Json root = Json::parse(text, nullptr, true, false);
    // A missing "format" reads as empty and is refused. A present value that is not a string
    // throws a type error, which is caught below.
    if (root.value("format", std::string()) != "skelmar") return "Not an Skelmar file";
    LoadContext context{root, drawing, path.parent_path()};
    applyMembers(context);
    return {};
  } catch (const Json::exception& e) {
    return std::string("JSON parse error: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("Load error: ") + e.what();
  } catch (...) {
    return "Load error: an unknown failure";
  }
}

std::string saveNative(const engine::Drawing& drawing, const std::filesystem::path& path) {
  SavingMark mark(drawing);
  std::string text;
  try {
    if (std::string failure = buildText(drawing, text); !failure.empty()) return failure;
  } catch (const std::exception& e) {
    return std::string("Save error: ") + e.what();
  } catch (...) {
    return "Save error: an unknown failure";
  }
  // The file is opened only after the whole text has been built, so a failed build leaves it
  // untouched.
  return writeText(path, text);
}

}  // namespace torv::io::native
