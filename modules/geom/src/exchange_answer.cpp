// The reader program's arguments, each one argument:
//   step|iges | length unit | heal 0|1 | address-space bytes | CPU seconds | file
// Its answer, little-endian throughout:
//   "TORVREAD" | u32 format 1 | u8 kind
//   kind 1, an error:  i32 code | text message
//   kind 0, a model:   u32 P parts | u32 A assemblies | instances roots
//     part:      text name | u8 has colour | u32 colour | u64 R | R bytes saved-body record
//     assembly:  text name | instances components
//     instances: u32 N | N times (i32 part | i32 assembly | 16 f64 placement | text name)
//   text: u32 L | L bytes UTF-8.
// The answer ends with its last field; nothing may follow.

#include "exchange_answer.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>
#include <string>

#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/body_io.hpp"

namespace torv::geom::step {
namespace {

constexpr char kMagic[8] = {'T', 'O', 'R', 'V', 'R', 'E', 'A', 'D'};
constexpr std::uint32_t kFormat = 1;
constexpr std::uint8_t kModel = 0;
constexpr std::uint8_t kError = 1;

// The fewest bytes each item can take, so that a count is checked against
// the bytes left before anything is reserved.
constexpr std::size_t kSmallestPart = 4 + 1 + 4 + 8;
constexpr std::size_t kSmallestAssembly = 4 + 4;
constexpr std::size_t kSmallestInstance = 4 + 4 + 16 * 8 + 4;

// ---- writing ----

class Writer {
 public:
  template <class T>
  void put(T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) out_.push_back(std::uint8_t(std::uint64_t(value) >> (8 * i)));
  }
  void put(double value) { put(std::bit_cast<std::uint64_t>(value)); }
  void putBytes(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  void putText(const std::string& text) {
    put(std::uint32_t(text.size()));
    out_.insert(out_.end(), text.begin(), text.end());
  }
  void putInstances(const std::vector<Instance>& instances) {
    put(std::uint32_t(instances.size()));
    for (const Instance& instance : instances) {
      put(instance.part);
      put(instance.assembly);
      for (double value : instance.placement.m) put(value);
      putText(instance.name);
    }
  }
  [[nodiscard]] std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

Writer started(std::uint8_t kind) {
  Writer out;
  for (char c : kMagic) out.put(std::uint8_t(c));
  out.put(kFormat);
  out.put(kind);
  return out;
}

std::vector<std::uint8_t> errorAnswer(const core::Error& error) {
  Writer out = started(kError);
  out.put(std::int32_t(error.code));
  out.putText(error.message);
  return out.take();
}

// ---- reading ----

// Reads forward; the first read past the end fails it for good, and every
// later read gives zero, so that loops over counts end by themselves.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

  [[nodiscard]] bool good() const { return good_; }
  [[nodiscard]] bool atEnd() const { return good_ && at_ == in_.size(); }
  void fail() { good_ = false; }

  std::span<const std::uint8_t> bytes(std::uint64_t n) {
    if (!good_ || n > in_.size() - at_) {
      good_ = false;
      return {};
    }
    const auto taken = in_.subspan(at_, std::size_t(n));
    at_ += std::size_t(n);
    return taken;
  }
  template <class T>
  T get() {
    const auto b = bytes(sizeof(T));
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < b.size(); ++i) value |= std::uint64_t(b[i]) << (8 * i);
    return T(value);
  }
  double real() { return std::bit_cast<double>(get<std::uint64_t>()); }
  std::string text() {
    const auto b = bytes(get<std::uint32_t>());
    return std::string(b.begin(), b.end());
  }
  // A count of items of at least `each` bytes, no more than the bytes left can hold.
  std::uint32_t count(std::size_t each) {
    const auto n = get<std::uint32_t>();
    if (n > (in_.size() - at_) / each) good_ = false;
    return good_ ? n : 0;
  }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t at_ = 0;
  bool good_ = true;
};

std::vector<Instance> readInstances(Reader& in) {
  std::vector<Instance> instances(in.count(kSmallestInstance));
  for (Instance& instance : instances) {
    instance.part = in.get<std::int32_t>();
    instance.assembly = in.get<std::int32_t>();
    for (double& value : instance.placement.m) value = in.real();
    instance.name = in.text();
  }
  return instances;
}

std::optional<Part> readPart(Reader& in) {
  Part part;
  part.name = in.text();
  const bool hasColor = in.get<std::uint8_t>() != 0;
  const auto color = in.get<std::uint32_t>();
  if (hasColor) part.color = color;
  const auto record = in.bytes(in.get<std::uint64_t>());
  if (!in.good()) return std::nullopt;
  auto body = loadBody(record);
  if (core::isError(body)) return std::nullopt;
  part.body = std::move(core::valueOf(body));
  return part;
}

// Exactly one index set, and that one inside the model.
bool refersToOne(const Instance& instance, const Model& model) {
  const bool isPart = instance.part >= 0 && std::size_t(instance.part) < model.parts.size();
  const bool isAssembly = instance.assembly >= 0 && std::size_t(instance.assembly) < model.assemblies.size();
  return (isPart && instance.assembly == -1) || (isAssembly && instance.part == -1);
}

bool isConsistent(const Model& model) {
  for (const Assembly& assembly : model.assemblies) {
    for (const Instance& component : assembly.components) {
      if (!refersToOne(component, model)) return false;
    }
  }
  for (const Instance& root : model.roots) {
    if (!refersToOne(root, model)) return false;
  }
  return true;
}

std::optional<Model> readModel(Reader& in) {
  Model model;
  const std::uint32_t parts = in.count(kSmallestPart);
  for (std::uint32_t i = 0; i < parts; ++i) {
    auto part = readPart(in);
    if (!part) return std::nullopt;
    model.parts.push_back(std::move(*part));
  }
  model.assemblies.resize(in.count(kSmallestAssembly));
  for (Assembly& assembly : model.assemblies) {
    assembly.name = in.text();
    assembly.components = readInstances(in);
  }
  model.roots = readInstances(in);
  if (!in.atEnd() || !isConsistent(model)) return std::nullopt;
  return model;
}

std::optional<std::uint64_t> parseCount(std::string_view text) {
  const auto value = core::parseInteger(text);
  if (!value || *value < 0) return std::nullopt;
  return std::uint64_t(*value);
}

}  // namespace

std::vector<std::string> requestArguments(const ReaderRequest& request) {
  return {request.format == Exchange::step ? "step" : "iges",
          core::numberText(request.lengthUnit),
          request.heal ? "1" : "0",
          core::integerText(std::int64_t(request.addressSpace)),
          core::integerText(std::int64_t(request.cpuSeconds)),
          request.file.string()};
}

std::optional<ReaderRequest> parseRequest(std::span<const char* const> arguments) {
  if (arguments.size() != 6) return std::nullopt;
  const std::string_view format = arguments[0];
  const std::string_view heal = arguments[2];
  const auto unit = core::parseNumber(arguments[1]);
  const auto addressSpace = parseCount(arguments[3]);
  const auto cpuSeconds = parseCount(arguments[4]);
  if ((format != "step" && format != "iges") || (heal != "0" && heal != "1")) return std::nullopt;
  if (!unit || !std::isfinite(*unit) || *unit <= 0 || !addressSpace || !cpuSeconds) return std::nullopt;
  ReaderRequest request;
  request.format = format == "step" ? Exchange::step : Exchange::iges;
  request.lengthUnit = *unit;
  request.heal = heal == "1";
  request.addressSpace = *addressSpace;
  request.cpuSeconds = *cpuSeconds;
  request.file = arguments[5];
  return request;
}

std::vector<std::uint8_t> encodeAnswer(const core::Result<Model>& read) {
  if (core::isError(read)) return errorAnswer(core::errorOf(read));
  const Model& model = core::valueOf(read);
  Writer out = started(kModel);
  out.put(std::uint32_t(model.parts.size()));
  for (const Part& part : model.parts) {
    auto record = saveBody(part.body);
    if (core::isError(record)) return errorAnswer(core::errorOf(record));
    out.putText(part.name);
    out.put(std::uint8_t(part.color ? 1 : 0));
    out.put(part.color.value_or(0));
    out.put(std::uint64_t(core::valueOf(record).size()));
    out.putBytes(core::valueOf(record));
  }
  out.put(std::uint32_t(model.assemblies.size()));
  for (const Assembly& assembly : model.assemblies) {
    out.putText(assembly.name);
    out.putInstances(assembly.components);
  }
  out.putInstances(model.roots);
  return out.take();
}

std::optional<core::Result<Model>> decodeAnswer(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  const auto magic = in.bytes(sizeof kMagic);
  if (!in.good() || !std::equal(magic.begin(), magic.end(), kMagic)) return std::nullopt;
  if (in.get<std::uint32_t>() != kFormat) return std::nullopt;
  const auto kind = in.get<std::uint8_t>();
  if (kind == kError) {
    const auto code = in.get<std::int32_t>();
    std::string message = in.text();
    if (!in.atEnd()) return std::nullopt;
    return core::Result<Model>(core::Error(code, std::move(message)));
  }
  if (kind != kModel) return std::nullopt;
  auto model = readModel(in);
  if (!model) return std::nullopt;
  return core::Result<Model>(std::move(*model));
}

}  // namespace torv::geom::step
