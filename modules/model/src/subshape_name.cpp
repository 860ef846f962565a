/*
 * Gives faces, edges and corners of a body a name built from a Naming's tag lists, and finds which
 * subshapes of a body answer to such a name. A face's name holds its one list. An edge's name
 * holds its faces' lists plus its rim list, and a corner's holds its faces' lists plus the
 * distinct rim lists of its edges. The lists are sorted. A face name matches every face sharing a
 * tag with it. Edges and corners are first gathered around faces sharing a tag with the name, then
 * kept only when their lists pair one to one with the name's lists. Names can also be put in
 * words, and the features their tags refer to can be listed.
 */
#include "torv/model/subshape_name.hpp"

#include <algorithm>
#include <set>

#include "naming_internal.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::model {
namespace {

using geom::SubshapeRef;
using naming_detail::fits;
using naming_detail::rimOf;

// Beyond this many lists a name matches nothing: the pairing would cost too
// much to be worth it, and no real edge or corner meets that many faces.
constexpr std::size_t kMostNameLists = 12;

// Both lists are sorted: one merge walk finds a common text.
bool shareTag(const TagList& a, const TagList& b) {
  // Both lists must be sorted ascending or a shared text can be missed. For example, {"a","c"}
  // against {"b","c"}: a<b moves i, then c>b moves j, then c==c returns true.
  auto i = a.begin(), j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i < *j)
      ++i;
    else if (*j < *i)
      ++j;
    else
      return true;
  }
  return false;
}

bool sharesWithAny(const TagList& list, const std::vector<TagList>& lists) {
  return std::any_of(lists.begin(), lists.end(), [&](const TagList& l) { return shareTag(list, l); });
}

void addDistinctRim(std::vector<const TagList*>& rims, const TagList* rim) {
  // Rims are compared by content, so two edges with equal rim lists count once. A null rim is
  // skipped.
  if (rim && std::none_of(rims.begin(), rims.end(), [&](const TagList* r) { return *r == *rim; })) rims.push_back(rim);
}

// The tag lists at an edge: its faces' lists, then its own rim list.
std::vector<const TagList*> edgeLists(const geom::Body& body, const Naming& naming, int edge) {
  std::vector<const TagList*> lists;
  // Face indices go straight into naming.faces; the public matcher checks fits before reaching
  // these.
  for (int f : geom::edgeFaces(body, edge)) lists.push_back(&naming.faces[static_cast<std::size_t>(f)]);
  if (const TagList* rim = rimOf(naming, edge)) lists.push_back(rim);
  return lists;
}

// The tag lists at a corner: its faces' lists, then the distinct rim lists
// of the edges that meet there.
std::vector<const TagList*> vertexLists(const geom::Body& body, const Naming& naming, int vertex) {
  std::vector<const TagList*> lists;
  for (int f : geom::vertexFaces(body, vertex)) lists.push_back(&naming.faces[static_cast<std::size_t>(f)]);
  std::vector<const TagList*> rims;
  for (int e : geom::vertexEdges(body, vertex)) addDistinctRim(rims, rimOf(naming, e));
  lists.insert(lists.end(), rims.begin(), rims.end());
  return lists;
}

// Tries to give wanted list `i` a partner, moving earlier pairs along where
// that frees one (an augmenting path); `partnerOf[c]` is the wanted list
// paired with candidate list c, or -1.
bool findPartner(std::size_t i, const std::vector<std::vector<bool>>& shares, std::vector<int>& partnerOf,
                 std::vector<bool>& tried) {
  // The tried flags stop one search from visiting a candidate twice, so each search ends after at
  // most n candidates.
  for (std::size_t c = 0; c < partnerOf.size(); ++c) {
    if (!shares[i][c] || tried[c]) continue;
    tried[c] = true;
    // A free candidate is taken at once. A taken one is freed only when its current partner can be
    // moved to another candidate.
    if (partnerOf[c] < 0 || findPartner(static_cast<std::size_t>(partnerOf[c]), shares, partnerOf, tried)) {
      partnerOf[c] = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// Whether the lists pair one to one so that each pair shares a tag. The
// pairing is a bipartite matching: augmenting paths decide it in polynomial
// time, with the same answer as trying every assignment.
bool listsCorrespond(const std::vector<TagList>& wanted, const std::vector<const TagList*>& have) {
  const std::size_t n = wanted.size();
  // The counts must be equal. Above kMostNameLists the answer is false even when a pairing exists.
  if (have.size() != n || n > kMostNameLists) return false;
  std::vector<std::vector<bool>> shares(n, std::vector<bool>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t c = 0; c < n; ++c) shares[i][c] = shareTag(wanted[i], *have[c]);
  std::vector<int> partnerOf(n, -1);
  // Each wanted list gets a fresh tried set. Pairs that are already made may move, but they are
  // never lost. For example, wanted A={x} and B={x,y}, have P={x} and Q={y}: A takes P, B's try at
  // P finds no other partner for A, so B takes Q.
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<bool> tried(n);
    if (!findPartner(i, shares, partnerOf, tried)) return false;
  }
  return true;
}

// The faces whose lists share a tag with one of the name's lists.
std::vector<int> facesSharingWith(const Naming& naming, const SubshapeName& name) {
  std::vector<int> faces;
  for (std::size_t f = 0; f < naming.faces.size(); ++f)
    if (sharesWithAny(naming.faces[f], name.tags)) faces.push_back(static_cast<int>(f));
  return faces;
}

// The set tests each candidate once and in ascending index order, so the result is sorted
// ascending.
template <class Around, class ListsAt>
std::vector<std::int32_t> matchAround(const geom::Body& body, const Naming& naming, const SubshapeName& name,
                                      Around around, ListsAt listsAt) {
  std::set<int> candidates;
  for (int f : facesSharingWith(naming, name))
    for (int c : around(body, f)) candidates.insert(c);
  std::vector<std::int32_t> found;
  for (int c : candidates)
    if (listsCorrespond(name.tags, listsAt(body, naming, c))) found.push_back(c);
  return found;
}

// Each feature reference featureRefAt finds is replaced by the namer's name, or by "feature N"
// when there is no namer or the name is empty. A '/' follows it. Every other character is copied
// as it is.
std::string tagInWords(const std::string& tag, const FeatureNamer& namer) {
  std::string out;
  for (std::size_t at = 0; at < tag.size();) {
    std::size_t end = 0;
    if (std::optional<FeatureId> feature = featureRefAt(tag, at, end)) {
      std::string name = namer ? namer(*feature) : std::string();
      out += name.empty() ? std::string("feature ").append(std::to_string(feature->value)) : name;
      out += '/';
      at = end;
    } else {
      out += tag[at++];
    }
  }
  return out;
}

// The tags of one list are joined with " + ".
std::string listInWords(const TagList& list, const FeatureNamer& namer) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += " + ";
    out += tagInWords(list[i], namer);
  }
  return out;
}

}  // namespace

std::optional<SubshapeName> subshapeNameOf(const geom::Body& body, const Naming& naming, std::int32_t kind,
                                           std::int32_t index, BodyId bodyId) {
  // A negative index or an unknown kind gives none. An index past the body's count leaves faces
  // empty, which also gives none.
  if (!fits(naming, body) || index < 0) return std::nullopt;
  std::vector<int> faces;
  switch (kind) {
    case SubshapeRef::face:
      if (index < body.faceCount()) faces = {index};
      break;
    case SubshapeRef::edge:
      if (index < body.edgeCount()) faces = geom::edgeFaces(body, index);
      break;
    case SubshapeRef::vertex:
      if (index < body.vertexCount()) faces = geom::vertexFaces(body, index);
      break;
    default:
      return std::nullopt;
  }
  // An edge or corner with no adjacent faces cannot be named.
  if (faces.empty()) return std::nullopt;

  SubshapeName name;
  name.kind = kind;
  name.body = bodyId;
  for (int f : faces) name.tags.push_back(naming.faces[static_cast<std::size_t>(f)]);
  if (kind == SubshapeRef::edge) {
    if (const TagList* rim = rimOf(naming, index)) name.tags.push_back(*rim);
  } else if (kind == SubshapeRef::vertex) {
    std::vector<const TagList*> rims;
    for (int e : geom::vertexEdges(body, index)) addDistinctRim(rims, rimOf(naming, e));
    for (const TagList* rim : rims) name.tags.push_back(*rim);
  }
  // Only the order of the lists is sorted here, so a name does not depend on the kernel's
  // adjacency order.
  std::sort(name.tags.begin(), name.tags.end());
  // near stays empty when the kernel cannot read the point.
  name.near = subshapePoint(body, kind, index);
  return name;
}

// The point is the face's centroid, the edge's middle or the vertex point. Any kernel error or
// unknown kind gives none.
std::optional<math::Vector3> subshapePoint(const geom::Body& body, std::int32_t kind, std::int32_t index) {
  switch (kind) {
    case SubshapeRef::face:
      if (auto g = geom::faceGeometry(body, index); !core::isError(g)) return core::valueOf(g).centroid;
      return std::nullopt;
    case SubshapeRef::edge:
      if (auto g = geom::edgeGeometry(body, index); !core::isError(g)) return core::valueOf(g).middle;
      return std::nullopt;
    case SubshapeRef::vertex:
      if (auto p = geom::vertexPoint(body, index); !core::isError(p)) return core::valueOf(p);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::vector<std::int32_t> matchSubshapes(const geom::Body& body, const Naming& naming, const SubshapeName& name) {
  // An unnamed name, or a naming that does not fit the body, matches nothing.
  if (!fits(naming, body) || name.isUnnamed()) return {};
  switch (name.kind) {
    case SubshapeRef::face: {
      // A face name must hold exactly one list. Every face sharing a tag with it matches, so
      // several faces can be returned.
      if (name.tags.size() != 1) return {};
      std::vector<std::int32_t> found;
      for (std::size_t f = 0; f < naming.faces.size(); ++f)
        if (shareTag(naming.faces[f], name.tags[0])) found.push_back(static_cast<std::int32_t>(f));
      return found;
    }
    case SubshapeRef::edge:
      return matchAround(body, naming, name, geom::faceEdges, edgeLists);
    case SubshapeRef::vertex:
      return matchAround(body, naming, name, geom::faceVertices, vertexLists);
    default:
      return {};
  }
}

std::string describeSubshapeName(const SubshapeName& name, const FeatureNamer& namer) {
  std::string text;
  for (std::size_t i = 0; i < name.tags.size(); ++i) {
    // With three lists this gives "a, b and c"; with two, "a and b".
    if (i > 0) text += i + 1 == name.tags.size() ? " and " : ", ";
    text += listInWords(name.tags[i], namer);
  }
  switch (name.kind) {
    case SubshapeRef::face:
      return "the face " + text;
    case SubshapeRef::edge:
      // An edge named by one list reads "the edge of"; the default branch covers vertices and any
      // other kind.
      return (name.tags.size() == 1 ? "the edge of " : "the edge between ") + text;
    default:
      return "the corner of " + text;
  }
}

std::vector<FeatureId> referencedFeatures(const SubshapeName& name) {
  // The set keeps each feature once, sorted. The scan skips past each reference it finds and
  // otherwise moves one character.
  std::set<FeatureId> found;
  for (const TagList& list : name.tags)
    for (const std::string& tag : list)
      for (std::size_t at = 0; at < tag.size();) {
        std::size_t end = 0;
        if (std::optional<FeatureId> feature = featureRefAt(tag, at, end)) {
          found.insert(*feature);
          at = end;
        } else {
          ++at;
        }
      }
  return {found.begin(), found.end()};
}

}  // namespace torv::kest::model
