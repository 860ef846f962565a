/*
 * Moves every body of a parsed ACIS model by a 4x4 matrix by patching bytes rather than rebuilding
 * the model. applyTransform composes each body's transform with the matrix and stores the new
 * bytes in the model's replaced list, indexed by record, or its appended list. transformRecord
 * writes a transform as SAB tags or SAT text. withPointer rewrites one pointer field of an
 * existing record in either encoding, counting pointers only past the model's header fields.
 */
#include <algorithm>
#include <cmath>

#include "acis_sab_bytes.hpp"
#include "acis_text_numbers.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/acis.hpp"

// Moving ACIS data in place: each body's transform record is replaced by its
// composition with the matrix, or a new one is added and pointed to.
//   A  the matrix's 3x3 part, row i = column i of the column-major matrix
//   T  the matrix's translation; c the cube root of |det A|, R = A / c
//   O  a body's old transform, N its new one: O followed by the matrix
namespace torv::geom::acis {
namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Plain 3x3 product a·b; with points as row vectors, a is applied first, then b.
Matrix3 rowsTimes(const Matrix3& a, const Matrix3& b) noexcept {
  Matrix3 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return out;
}

// Sets the rotate flag of a written transform: diagonal within 1e-12 of 1, every other entry
// within 1e-12 of 0.
bool isIdentity(const Matrix3& m) noexcept {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double x = m[i][j];
      if (i == j ? std::fabs(x - 1) > 1e-12 * std::min(1.0, std::fabs(x)) : std::fabs(x) > 1e-12) return false;
    }
  return true;
}

// Sets the shear flag: the rows' dot products must form the identity within 1e-9. Because
// applyTransform divides out the uniform scale, a uniformly scaled matrix still passes.
bool hasOrthonormalRows(const Matrix3& m) noexcept {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double g = m[i][0] * m[j][0] + m[i][1] * m[j][1] + m[i][2] * m[j][2];
      if (i == j ? std::fabs(g - 1) > 1e-9 * std::min(1.0, std::fabs(g)) : std::fabs(g) > 1e-9) return false;
    }
  return true;
}

// Negative zero is written as "0", like every other zero.
std::string satNumber(double v) { return v == 0 ? "0" : core::generalText(v, 17); }

// With a point mapped as p·R·s + t, applying O and then the matrix gives p·(O.R·R)·(O.s·c) +
// (O.t·A + T), because A = c·R. That is why the matrix takes R, the scale takes c and the old
// translation goes through the full A.
Transform composed(const Transform& old, const Matrix3& a, const Matrix3& r, const std::array<double, 3>& t,
                   double c) noexcept {
  Transform n;
  n.matrix = rowsTimes(old.matrix, r);
  for (int j = 0; j < 3; ++j)
    n.translation[j] = old.translation[0] * a[0][j] + old.translation[1] * a[1][j] + old.translation[2] * a[2][j] + t[j];
  n.scale = old.scale * c;
  return n;
}

// The header size of written transform records: as the model's first
// transform record has it, else as its other records (at most 2).
int transformHeader(const Model& model) noexcept {
  // A transform record's tokens beyond 16 are taken as its header count, held to 1 or 2: 17 tokens
  // give 1, 18 give 2.
  for (const Record& r : model.records)
    if (r.type == "transform") return static_cast<int>(std::clamp<std::int64_t>(std::int64_t(r.tokens.size()) - 16, 1, 2));
  return std::min(model.headerTokens, 2);
}

std::vector<std::uint8_t> withSabPointer(const Model& model, const Record& record, std::size_t ordinal,
                                         std::int64_t index);
std::vector<std::uint8_t> withSatPointer(const Model& model, const Record& record, std::size_t ordinal,
                                         std::int64_t index);

}  // namespace

// Cofactor expansion along the first row; its sign sets the reflect flag and its magnitude gives
// the scale.
double determinant3(const Matrix3& m) noexcept {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool Model::applyTransform(const math::Matrix4& matrix) {
  if (records.empty()) return false;
  Matrix3 a{};
  std::array<double, 3> t{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = matrix.m[4 * i + j];
    t[i] = matrix.m[12 + i];
  }
  // Non-finite input is refused before any record is touched.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(t[i]) || !std::isfinite(a[i][0]) || !std::isfinite(a[i][1]) || !std::isfinite(a[i][2]))
      return false;
  const double d = determinant3(a);
  // A singular matrix has no rotation and positive scale to split into, so nothing moves.
  if (!std::isfinite(d) || std::fabs(d) < 1e-300) return false;
  // The uniform scale: diag(2, 2, 2) has d = 8, so c = 2 and R is the identity; a negative d
  // leaves the reflection in R.
  const double c = std::cbrt(std::fabs(d));
  Matrix3 r = a;
  for (auto& row : r)
    for (double& x : row) x /= c;
  const int header = transformHeader(*this);
  const detail::View view(*this);
  bool moved = false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].type != "body") continue;
    const Transform n = composed(view.bodyTransform(std::int64_t(i)).value_or(Transform{}), a, r, t, c);
    const std::int64_t k = view.pointer(records[i], 2);
    // An existing transform record is rewritten under its own index, so the body's pointer to it
    // stays right.
    if (const Record* old = recordAt(view, k); old && old->type == "transform") {
      replaced[std::size_t(k)] = transformRecord(n, header, binary);
    } else {
      // The new record's index follows every existing and already appended record: with 10 records
      // and one appended, it is 11.
      const auto index = std::int64_t(records.size() + appended.size());
      // The body's third pointer field (ordinal 2) is the one made to point at the new record.
      std::vector<std::uint8_t> body = withPointer(*this, records[i], 2, index);
      if (body.empty()) {
        // Nothing half done is left for a caller to write back.
        replaced.assign(records.size(), {});
        appended.clear();
        return false;
      }
      replaced[i] = std::move(body);
      std::vector<std::uint8_t> added = transformRecord(n, header, binary);
      // Appended text records get a line end here, since transformRecord writes none.
      if (!binary) added.push_back('\n');
      appended.push_back(std::move(added));
    }
    moved = true;
  }
  return moved;
}

// The flags come from the composed matrix, not from the old record.
std::vector<std::uint8_t> transformRecord(const Transform& n, int header, bool binary) {
  const bool rotate = !isIdentity(n.matrix);
  const bool reflect = determinant3(n.matrix) < 0;
  const bool shear = !hasOrthonormalRows(n.matrix);
  std::vector<std::uint8_t> out;
  if (binary) {
    detail::putTagShortText(out, 13, "transform");
    detail::putTagInt(out, 12, -1);
    if (header > 1) detail::putTagInt(out, 4, -1);
    for (const auto& row : n.matrix) {
      // Each row and then the translation go as one value: tag 20 and three little-endian doubles,
      // the 25 bytes sabValueSize gives that tag.
      out.push_back(20);
      for (double x : row) detail::putLeDouble(out, x);
    }
    out.push_back(20);
    for (double x : n.translation) detail::putLeDouble(out, x);
    detail::putTagDouble(out, 6, n.scale);
    for (bool flag : {rotate, reflect, shear}) out.push_back(flag ? 10 : 11);
    out.push_back(17);
    return out;
  }
  std::string text = "transform $-1";
  if (header > 1) text += " -1";
  for (const auto& row : n.matrix)
    for (double x : row) text += " " + satNumber(x);
  for (double x : n.translation) text += " " + satNumber(x);
  text += " " + satNumber(n.scale);
  text += rotate ? " rotate" : " no_rotate";
  text += reflect ? " reflect" : " no_reflect";
  text += shear ? " shear" : " no_shear";
  text += " #";
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> withPointer(const Model& model, const Record& record, std::size_t ordinal,
                                      std::int64_t index) {
  // Both forms give an empty vector when the record cannot be walked or has no such pointer, and
  // applyTransform treats that as failure.
  return model.binary ? withSabPointer(model, record, ordinal, index)
                      : withSatPointer(model, record, ordinal, index);
}

namespace {

// The size of a tagged value, tag byte included; 0 for a terminator, a tag
// out of range or a value cut by the end.
std::size_t sabValueSize(const std::uint8_t* p, std::size_t left) noexcept {
  // For a value with a length prefix, head is the tag plus the prefix bytes, read little-endian:
  // tag 7 with a length byte of 5 takes 2 + 5 = 7 bytes.
  const auto lengthPlus = [&](std::size_t head, std::size_t lengthBytes) -> std::size_t {
    if (left < head) return 0;
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < lengthBytes; ++i) n |= std::uint64_t(p[1 + i]) << (8 * i);
    return n > left - head ? 0 : head + std::size_t(n);
  };
  std::size_t size = 0;
  switch (p[0]) {
    case 2: size = 2; break;
    case 3: size = 3; break;
    case 4: case 5: case 12: case 21: size = 5; break;
    case 6: case 23: size = 9; break;
    case 7: case 13: case 14: return lengthPlus(2, 1);
    case 8: return lengthPlus(3, 2);
    case 9: case 18: return lengthPlus(5, 4);
    case 19: case 20: size = 25; break;
    case 22: size = 17; break;
    case 10: case 11: case 15: case 16: size = 1; break;
    default: return 0;
  }
  return size <= left ? size : 0;
}

std::vector<std::uint8_t> withSabPointer(const Model& model, const Record& record, std::size_t ordinal,
                                         std::int64_t index) {
  // Works on a copy of the record's bytes and patches only the 4-byte payload of the chosen
  // pointer.
  if (record.begin < 0 || record.end < record.begin || std::uint64_t(record.end) > model.bytes.size()) return {};
  std::vector<std::uint8_t> out(model.bytes.begin() + record.begin, model.bytes.begin() + record.end);
  std::int64_t field = 0;
  std::size_t pointers = 0;
  bool typeSeen = false;
  for (std::size_t pos = 0; pos < out.size();) {
    const std::uint8_t tag = out[pos];
    const std::size_t size = sabValueSize(out.data() + pos, out.size() - pos);
    if (size == 0) return {};
    // Pointers are counted only past the header fields: with headerTokens 1 and fields $-1 $3 $4
    // $5 after the type, ordinal 2 picks $5.
    if (tag == 12 && field >= model.headerTokens) {
      if (pointers == ordinal) {
        detail::putLe32At(out, pos + 1, static_cast<std::uint32_t>(index));
        return out;
      }
      ++pointers;
    }
    // The first tag-13 value is the type name and tag-14 values are not fields, so neither
    // advances the field count.
    if (tag == 13 && !typeSeen)
      typeSeen = true;
    else if (tag != 14)
      ++field;
    pos += size;
  }
  return {};
}

std::vector<std::uint8_t> withSatPointer(const Model& model, const Record& record, std::size_t ordinal,
                                         std::int64_t index) {
  if (record.begin < 0 || record.end < record.begin || std::uint64_t(record.end) > model.bytes.size()) return {};
  const std::string_view text(reinterpret_cast<const char*>(model.bytes.data()) + record.begin,
                              std::size_t(record.end - record.begin));
  std::string out;
  out.reserve(text.size() + 8);
  // Starts at -1 so the type word is -1 and the first field 0, the same count the binary walk
  // keeps.
  std::int64_t number = -1;
  std::size_t pointers = 0;
  bool done = false;
  for (std::size_t pos = 0; pos < text.size();) {
    if (detail::isSeparator(text[pos])) {
      out += text[pos++];
      continue;
    }
    const std::size_t start = pos;
    if (text[pos] == '@') {
      ++pos;
      // A token starting with '@' is a length-prefixed string: "@5 a b c" reads 5, skips one
      // character and takes "a b c" whole, so its spaces split nothing. The length is cut at the
      // text's end.
      const std::size_t length = detail::digitsUpTo(text, pos, text.size());
      if (pos < text.size()) ++pos;
      pos += std::min(length, text.size() - pos);
    } else {
      while (pos < text.size() && !detail::isSeparator(text[pos])) ++pos;
    }
    const std::string_view token = text.substr(start, pos - start);
    // A pointer token is '$' with at least one more character.
    const bool isPointer = token.size() >= 2 && token[0] == '$' && number >= model.headerTokens;
    if (isPointer && !done && pointers++ == ordinal) {
      out += "$" + core::integerText(index);
      done = true;
    } else {
      out += token;
    }
    ++number;
  }
  if (!done) return {};
  return {out.begin(), out.end()};
}

}  // namespace
}  // namespace torv::geom::acis
