/*
 * Checks that SAB and SAT parsing of any input, and everything built on a parsed model, ends
 * without a crash. Every lookup is run over every record. Each model is then moved by three
 * transforms, and the written data must parse again with the expected record count. For SAT input,
 * a conversion to SAB must parse with the same count or give a reason. Broken rules abort through
 * `finding`.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "torv/geom/acis.hpp"
#include "torv/geom/acis_wireframe.hpp"

#include "harness.hpp"

// Input: the same bytes as SAB data and, split at line feeds, as SAT lines,
// through the parsers, the lookups, the summary, the converter, the
// transform rewriter and the wireframe at three densities. What the converter
// and the rewriter write must parse again.
namespace {

using namespace torv::geom::acis;

// Aborting, rather than returning, makes the fuzzer record the input as a finding.
[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The result always has at least one line, and a trailing line feed adds an empty last one:
// "a\nb\n" gives "a", "b", "".
std::vector<std::string> linesOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(static_cast<char>(data[i]));
  }
  return lines;
}

void lookEverywhere(const Model& model) {
  const detail::View view(model);
  const BodyTransforms transforms = BodyTransforms::of(view);
  double sink = 0;
  // Every record index is passed to every lookup, whatever kind of record it is.
  for (std::size_t i = 0; i < model.records.size(); ++i) {
    const auto index = static_cast<std::int64_t>(i);
    const Record& r = model.records[i];
    if (auto p = vertexPoint(view, index)) sink += p->x;
    sink += double(bodyOfFace(view, index) + bodyOfEdge(view, r));
    sink += transforms.lookup(index).apply({1, 2, 3}).z;
    TokenCursor cursor(view, r);
    sink += cursor.readVector3().y + cursor.readNumber();
    sink += double(view.pointers(r).size() + view.numbers(r, 64).size());
    if (auto t = view.bodyTransform(index)) sink += t->asMatrix().m[0];
    sink += double(withPointer(model, r, 2, 7).size());
  }
  if (auto summary = summarizeModel(model)) sink += summary->lower.x;
  // Testing `sink` keeps the lookups' results in use.
  if (sink == 0.5) std::fputs("", stderr);
}

// The model is taken by value, so each of the three moves starts from the parsed model.
void moveAndReread(Model model, const torv::math::Matrix4& m) {
  if (!model.applyTransform(m)) {
    if (!model.appended.empty()) finding("A refused transform left new records");
    return;
  }
  Model again;
  if (model.binary ? !parseSab(again, model.sabBytes()) : !parseSat(again, model.satLines()))
    finding("Moved data do not parse again");
  // Rereading must give exactly the original records plus the appended ones.
  if (again.records.size() != model.records.size() + model.appended.size())
    finding("Moved data lost or gained records");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::vector<std::string> lines = linesOf(data, size);
  const torv::math::Matrix4 moves[] = {torv::math::Matrix4::identity(),
                                       torv::math::Matrix4::translation({1, -2, 3}),
                                       torv::math::Matrix4::scaling({-2, 1, 1})};
  Model model;
  if (parseSab(model, bytes)) {
    lookEverywhere(model);
    for (const auto& m : moves) moveAndReread(model, m);
  }
  if (parseSat(model, lines)) {
    lookEverywhere(model);
    for (const auto& m : moves) moveAndReread(model, m);
    std::string why;
    // A failed conversion must fill `why`; an empty reason is a finding.
    if (const auto sab = satToSab(lines, &why)) {
      Model converted;
      if (!parseSab(converted, *sab)) finding("Converted data do not parse");
      if (converted.records.size() != model.records.size()) finding("Converted data lost records");
    } else if (why.empty()) {
      finding("A failed conversion gave no reason");
    }
  }
  (void)summarizeAcis(bytes, lines);
  // The densities 0, 4 and 64 reach the wireframe extraction at zero, small and large values.
  for (const int density : {0, 4, 64}) (void)extractWireframe(bytes, lines, density);
  return 0;
}
