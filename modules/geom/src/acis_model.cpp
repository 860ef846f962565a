/*
 * Finishes a parsed model by deriving how many header tokens come before each record's own fields.
 * View then gives positional access to those fields: the i-th pointer, the first numbers before a
 * subtype block, and a body's transform. Transform applies its 3×3 matrix to row vectors, then
 * scales and translates.
 */
#include <algorithm>

#include "torv/geom/acis.hpp"

namespace torv::geom::acis {

bool Model::finishParse() {
  // The header stays 1 when there is no body record. Otherwise it is the body's token count minus
  // 3, clamped to [1, 3]: a body of six tokens gives 3, and one of four tokens gives 1.
  headerTokens = 1;
  const auto body = std::find_if(records.begin(), records.end(), [](const Record& r) { return r.type == "body"; });
  // A body has three fields of its own (lump, wire, transform): whatever comes
  // before them is the header of every record.
  if (body != records.end())
    headerTokens = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t(body->tokens.size()) - 3, 1, 3));
  // One empty entry per record. An empty record list reports failure.
  replaced.assign(records.size(), {});
  return !records.empty();
}

// Each row of `matrix` is the image of one axis: p = (1, 0, 0) maps to scale · matrix[0] +
// translation.
math::Vector3 Transform::apply(const math::Vector3& p) const noexcept {
  const auto& m = matrix;
  return {scale * (p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0]) + translation[0],
          scale * (p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1]) + translation[1],
          scale * (p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]) + translation[2]};
}

// The same map written for column vectors: the rows of `matrix` become the scaled columns of the
// result, and the translation goes into the last column.
math::Matrix4 Transform::asMatrix() const noexcept {
  math::Matrix4 out;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) out.at(i, j) = matrix[j][i] * scale;
    out.at(j, 3) = translation[j];
  }
  return out;
}

namespace detail {

std::span<const Token> View::fields(const Record& record) const noexcept {
  std::size_t header = static_cast<std::size_t>(std::max(headerTokens, 0));
  // Transform records never skip more than two header tokens.
  if (record.type == "transform") header = std::min<std::size_t>(header, 2);
  if (record.tokens.size() <= header) return {};
  return std::span<const Token>(record.tokens).subspan(header);
}

std::vector<std::int64_t> View::pointers(const Record& record) const {
  std::vector<std::int64_t> out;
  for (const Token& t : fields(record))
    if (t.kind == TokenKind::Pointer) out.push_back(t.pointer);
  return out;
}

// Counts only pointer tokens, so i = 2 is the third pointer among the fields whatever other tokens
// lie between. Returns -1 when there are fewer.
std::int64_t View::pointer(const Record& record, std::size_t i) const noexcept {
  for (const Token& t : fields(record)) {
    if (t.kind != TokenKind::Pointer) continue;
    if (i == 0) return t.pointer;
    --i;
  }
  return -1;
}

// Stops at `max` numbers or at the first '{', whichever comes first.
std::vector<double> View::numbers(const Record& record, std::size_t max) const {
  std::vector<double> out;
  for (const Token& t : fields(record)) {
    if (out.size() >= max || t.kind == TokenKind::SubtypeBegin) break;
    if (t.kind == TokenKind::Number) out.push_back(t.number);
  }
  return out;
}

// Gives nullopt only when the index is not a body. A body whose third pointer is not a transform,
// or a transform with fewer than 13 numbers, gives a default Transform. The 13 numbers are the
// matrix row by row, then the translation, then the scale.
std::optional<Transform> View::bodyTransform(std::int64_t index) const {
  const Record* body = recordAt(*this, index);
  if (!body || body->type != "body") return std::nullopt;
  Transform out;
  const Record* record = recordAt(*this, pointer(*body, 2));
  if (!record || record->type != "transform") return out;
  const std::vector<double> n = numbers(*record, 64);
  if (n.size() < 13) return out;
  for (int i = 0; i < 9; ++i) out.matrix[i / 3][i % 3] = n[i];
  for (int i = 0; i < 3; ++i) out.translation[i] = n[9 + i];
  out.scale = n[12];
  return out;
}

}  // namespace detail
}  // namespace torv::geom::acis
