#include <algorithm>

#include "naming_internal.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/naming.hpp"

// Carried naming: the tags of input faces travel onto the result faces made
// from them; a face made anew from input faces, edges or corners gets one
// tag that names those in the input's own tags.
namespace torv::kest::model {
namespace {

using geom::History;
using naming_detail::fits;
using naming_detail::joined;
using naming_detail::rimOf;
using naming_detail::sortUnique;

enum OriginKind : std::int32_t { originFace = 0, originEdge = 1, originVertex = 2 };

// The input an origin entry refers to, when it is there and named so that
// its lists may be read by index.
const NamedInput* usableInput(const History::Origin& o, const std::vector<NamedInput>& inputs) {
  if (o.input < 0 || static_cast<std::size_t>(o.input) >= inputs.size()) return nullptr;
  const NamedInput& in = inputs[static_cast<std::size_t>(o.input)];
  if (!in.body || !in.naming || !fits(*in.naming, *in.body)) return nullptr;
  return &in;
}

// The result sub-shape is the input one, changed or not.
bool continues(const History::Origin& o) {
  return o.relation == History::Relation::Same || o.relation == History::Relation::Modified;
}

const TagList* faceListOf(const Naming& naming, int face) {
  if (face < 0 || static_cast<std::size_t>(face) >= naming.faces.size()) return nullptr;
  return &naming.faces[static_cast<std::size_t>(face)];
}

void addFaceTexts(std::vector<std::string>& texts, const Naming& naming, const std::vector<int>& faces) {
  for (int f : faces)
    if (const TagList* list = faceListOf(naming, f)) texts.push_back(joined(*list, "+"));
}

// The faces at an input edge and its own rim list, in the input's words.
std::string edgeDescription(const NamedInput& in, int edge) {
  std::vector<std::string> texts;
  addFaceTexts(texts, *in.naming, geom::edgeFaces(*in.body, edge));
  if (const TagList* rim = rimOf(*in.naming, edge)) texts.push_back(joined(*rim, "+"));
  std::sort(texts.begin(), texts.end());
  return joined(texts, "|");
}

// The faces touching an input corner and the distinct rim lists at it.
std::string vertexDescription(const NamedInput& in, int vertex) {
  std::vector<std::string> texts;
  addFaceTexts(texts, *in.naming, geom::vertexFaces(*in.body, vertex));
  std::vector<const TagList*> rims;
  for (int e : geom::vertexEdges(*in.body, vertex)) {
    const TagList* rim = rimOf(*in.naming, e);
    if (!rim || std::any_of(rims.begin(), rims.end(), [&](const TagList* r) { return *r == *rim; })) continue;
    rims.push_back(rim);
    texts.push_back(joined(*rim, "+"));
  }
  std::sort(texts.begin(), texts.end());
  return joined(texts, "|");
}

// What one result face carries (tags of faces it continues) and what it was
// made from (origin texts), walking its history entries.
struct FaceSources {
  TagList carried;
  std::vector<std::string> origins;
};

FaceSources sourcesOf(const std::vector<History::Origin>& entries, const std::vector<NamedInput>& inputs) {
  FaceSources s;
  for (const History::Origin& o : entries) {
    const NamedInput* in = usableInput(o, inputs);
    if (!in) continue;
    switch (o.kind) {
      case originFace:
        if (const TagList* list = faceListOf(*in->naming, o.index)) {
          if (o.relation == History::Relation::Generated)
            s.origins.push_back("face " + joined(*list, "+"));
          else if (continues(o))
            s.carried.insert(s.carried.end(), list->begin(), list->end());
        }
        break;
      case originEdge:
        s.origins.push_back("edge " + edgeDescription(*in, o.index));
        break;
      case originVertex:
        s.origins.push_back("vertex " + vertexDescription(*in, o.index));
        break;
      default:
        break;
    }
  }
  return s;
}

void carryRims(Naming& naming, const History& history, const std::vector<NamedInput>& inputs,
               const geom::Body& result) {
  const int edges = result.isEmpty() ? 0 : result.edgeCount();
  if (history.edges.size() != static_cast<std::size_t>(edges)) return;
  for (int j = 0; j < edges; ++j) {
    TagList collected;
    for (const History::Origin& o : history.edges[static_cast<std::size_t>(j)]) {
      if (o.kind != originEdge || !continues(o)) continue;
      const NamedInput* in = usableInput(o, inputs);
      const TagList* rim = in ? rimOf(*in->naming, o.index) : nullptr;
      if (rim) collected.insert(collected.end(), rim->begin(), rim->end());
    }
    // A rim that became an inner edge loses its tags.
    if (collected.empty() || geom::edgeFaces(result, j).size() != 1) continue;
    if (naming.rims.empty()) naming.rims.resize(static_cast<std::size_t>(edges));
    sortUnique(collected);
    naming.rims[static_cast<std::size_t>(j)] = std::move(collected);
  }
}

}  // namespace

Naming carryNaming(FeatureId feature, std::string_view word, const History& history,
                   const std::vector<NamedInput>& inputs, const geom::Body& result) {
  const std::size_t faces = result.isEmpty() ? 0 : static_cast<std::size_t>(result.faceCount());
  const bool traced = history.faces.size() == faces;
  Naming naming;
  naming.faces.resize(faces);
  int unsourced = 0;
  for (std::size_t i = 0; i < faces; ++i) {
    FaceSources s = traced ? sourcesOf(history.faces[i], inputs) : FaceSources{};
    TagList& list = naming.faces[i];
    if (!s.carried.empty()) {
      sortUnique(s.carried);
      list = std::move(s.carried);
    } else if (s.origins.empty()) {
      list = {numberedTag(feature, std::string(word) + "#" + std::to_string(unsourced++))};
    } else {
      sortUnique(s.origins);
      list = {numberedTag(feature, std::string(word) + "(" + joined(s.origins, "; ") + ")")};
    }
  }
  carryRims(naming, history, inputs, result);
  return naming;
}

}  // namespace torv::kest::model
