/*
 * Follows pointers between the records of a parsed model: from a vertex to its point, and from a
 * face or an edge up to its body. It answers nullopt or -1 as soon as a link is missing or has the
 * wrong type. Also gathers each body's transform, and reads numbers in sequence from a record's
 * tokens through TokenCursor.
 */
#include "torv/geom/acis.hpp"

namespace torv::geom::acis {
namespace {

// An exact match, so derived types such as "tvertex-vertex" must be named by the caller.
bool typeIs(const Record* record, const char* type) noexcept { return record && record->type == type; }

}  // namespace

// Negative indices, including the -1 of an unset pointer, and indices past the end give nullptr.
// The sign is tested before the unsigned comparison.
const Record* recordAt(const detail::View& view, std::int64_t index) noexcept {
  if (!view.model || index < 0 || static_cast<std::uint64_t>(index) >= view.model->records.size()) return nullptr;
  return &view.model->records[static_cast<std::size_t>(index)];
}

std::optional<math::Vector3> vertexPoint(const detail::View& view, std::int64_t index) {
  const Record* vertex = recordAt(view, index);
  if (!typeIs(vertex, "vertex") && !typeIs(vertex, "tvertex-vertex")) return std::nullopt;
  const std::vector<std::int64_t> pointers = view.pointers(*vertex);
  if (pointers.empty()) return std::nullopt;
  // The point is the vertex's last pointer, and the first three numbers of the point record are
  // its position.
  const Record* point = recordAt(view, pointers.back());
  if (!typeIs(point, "point")) return std::nullopt;
  const std::vector<double> n = view.numbers(*point, 3);
  if (n.size() < 3) return std::nullopt;
  return math::Vector3{n[0], n[1], n[2]};
}

std::int64_t bodyOfFace(const detail::View& view, std::int64_t face) noexcept {
  const Record* record = recordAt(view, face);
  if (!typeIs(record, "face")) return -1;
  // Face, shell and lump keep their owners as their third, fifth and third pointers. The lump's
  // body pointer is returned without checking its type.
  const Record* shell = recordAt(view, view.pointer(*record, 2));
  if (!typeIs(shell, "shell")) return -1;
  const Record* lump = recordAt(view, view.pointer(*shell, 4));
  if (!typeIs(lump, "lump")) return -1;
  return view.pointer(*lump, 2);
}

std::int64_t bodyOfEdge(const detail::View& view, const Record& edge) noexcept {
  const Record* coedge = recordAt(view, view.pointer(edge, 2));
  if (!typeIs(coedge, "coedge") && !typeIs(coedge, "tcoedge-coedge")) return -1;
  const Record* loop = recordAt(view, view.pointer(*coedge, 4));
  if (!typeIs(loop, "loop")) return -1;
  return bodyOfFace(view, view.pointer(*loop, 2));
}

BodyTransforms BodyTransforms::of(const detail::View& view) {
  BodyTransforms out;
  if (!view.model) return out;
  const auto& records = view.model->records;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].type != "body") continue;
    const auto index = static_cast<std::int64_t>(i);
    // Bodies without a readable transform get a default Transform, so every body index is present
    // in the map.
    out.transforms[index] = view.bodyTransform(index).value_or(Transform{});
    if (out.firstBody < 0) out.firstBody = index;
  }
  return out;
}

// An unknown body falls back to the first body's transform, then to a default one.
Transform BodyTransforms::lookup(std::int64_t body) const {
  if (auto found = transforms.find(body); found != transforms.end()) return found->second;
  if (auto first = transforms.find(firstBody); first != transforms.end()) return first->second;
  return {};
}

// Skips tokens up to the next number but never past a '{', so fields inside a subtype block are
// not taken. A failed read clears ok, and from then on every read returns 0 without moving.
double TokenCursor::readNumber() noexcept {
  if (!ok) return 0;
  for (; position < tokens.size(); ++position) {
    const Token& t = tokens[position];
    if (t.kind == TokenKind::SubtypeBegin) break;
    if (t.kind == TokenKind::Number) return tokens[position++].number;
  }
  ok = false;
  return 0;
}

math::Vector3 TokenCursor::readVector3() noexcept {
  const double x = readNumber();
  const double y = readNumber();
  const double z = readNumber();
  return {x, y, z};
}

}  // namespace torv::geom::acis
