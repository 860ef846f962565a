/*
 * Builds and edits the tag lists that name a body's faces and rims. Tags take the form
 * "f<feature>:<text>" from numberedTag. sweepNaming and sweepRimNaming derive the text from the
 * origins a sweep records for its faces and edges. namingOf uses a stored naming only when it fits
 * the shape and otherwise names faces by index as "b<body>#<face>". tagMatches asks whether a tag
 * list carries a given feature and role, while featureRefAt finds feature references inside a tag;
 * prefixedTags and prefixedNaming use it to put a prefix before each reference.
 */
#include "torv/model/naming.hpp"

#include <algorithm>

#include "naming_internal.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using naming_detail::sortUnique;

// At most 19 digits, so the value always fits 64 bits.
constexpr std::size_t kMostReferenceDigits = 19;

bool isAsciiLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A reference counts only at a word's start: "_" (a prefixed tag) and "."
// hide it as letters and digits do.
bool referenceMayStartAfter(char c) { return !isAsciiLetterOrDigit(c) && c != '_' && c != '.'; }

std::string sweepFaceText(std::size_t face, const geom::FaceOrigin& origin, const PieceNamer& pieceNamer,
                          const PathNamer& pathNamer) {
  switch (origin.kind) {
    // With no origin known, the face's index is used, so face 4 becomes "?4".
    case 0:
      return std::string("?").append(std::to_string(face));
    case 1:
      return "start";
    case 2:
      return "end";
    case 3: {
      std::string text = origin.side == 1 ? "side2:" : "side:";
      // Without namers the piece is written as loop.piece and the path piece as a plain number, so
      // loop 0, piece 2 and path piece 1 give "side:0.2@1".
      text += pieceNamer ? pieceNamer(origin.loop, origin.piece)
                         : std::to_string(origin.loop) + "." + std::to_string(origin.piece);
      if (origin.pathPiece >= 0) {
        text += '@';
        text += pathNamer ? pathNamer(origin.pathPiece) : std::to_string(origin.pathPiece);
      }
      return text;
    }
    // Any other kind gives empty text, so the tag is just "f<feature>:".
    default:
      return {};
  }
}

// Every kind above 2, and every negative kind, reads as "last".
const char* rimWord(int kind) {
  switch (kind) {
    case 0:
      return "start";
    case 1:
      return "end";
    case 2:
      return "first";
    default:
      return "last";
  }
}

// For example, prefix "p" and tag "f3:side:f7:x" give "p_f3:side:p_f7:x". The leading "p_" serves
// a reference at position 0, and each later reference gets its own prefix.
std::string prefixedTag(std::string_view tag, std::string_view prefix) {
  std::string out(prefix);
  out += '_';
  for (std::size_t at = 0; at < tag.size();) {
    std::size_t end = 0;
    if (featureRefAt(tag, at, end)) {
      if (at > 0) out.append(prefix).append("_");
      out.append(tag.substr(at, end - at));
      at = end;
    } else {
      out += tag[at++];
    }
  }
  return out;
}

}  // namespace

bool SubshapeName::isUnnamed() const {
  // A name with no tag lists, or with any empty list, counts as unnamed.
  return tags.empty() || std::any_of(tags.begin(), tags.end(), [](const TagList& t) { return t.empty(); });
}

std::string numberedTag(FeatureId feature, std::string_view text) {
  // For example, feature 12 and "start" give "f12:start".
  return std::string("f").append(std::to_string(feature.value)).append(":").append(text);
}

Naming namingByIndex(std::string_view prefix, const geom::Body& body) {
  Naming naming;
  // An empty body's face count is not asked for, so an empty body gets an empty naming.
  int faces = body.isEmpty() ? 0 : body.faceCount();
  naming.faces.reserve(static_cast<std::size_t>(faces));
  for (int i = 0; i < faces; ++i) naming.faces.push_back({std::string(prefix) + "#" + std::to_string(i)});
  return naming;
}

Naming namingOf(const DesignBody& body) {
  const Naming& stored = body.givenNaming;
  int faces = body.givenShape.isEmpty() ? 0 : body.givenShape.faceCount();
  // A stored naming is used only when it has exactly one entry per face of the given shape.
  // Otherwise each face is named by index, e.g. "b5#0", "b5#1".
  if (!stored.faces.empty() && stored.faces.size() == static_cast<std::size_t>(faces)) return stored;
  return namingByIndex(std::string("b").append(std::to_string(body.id.value)), body.givenShape);
}

Naming sweepNaming(FeatureId feature, const geom::ProfileSweep& sweep, const PieceNamer& pieceNamer,
                   const PathNamer& pathNamer) {
  // A negative face count is treated as zero.
  const std::size_t count = static_cast<std::size_t>(std::max(0, sweep.body.faceCount()));
  const geom::FaceOrigin unknown{0, -1, -1, 0, -1};
  Naming naming;
  naming.faces.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Faces past the end of the sweep's origin list get the unknown origin and so are named
    // "?<index>".
    const geom::FaceOrigin& origin = i < sweep.faces.size() ? sweep.faces[i] : unknown;
    naming.faces.push_back({numberedTag(feature, sweepFaceText(i, origin, pieceNamer, pathNamer))});
  }
  return naming;
}

void sweepRimNaming(Naming& naming, FeatureId feature, const geom::ProfileSweep& sweep) {
  const int edges = sweep.body.isEmpty() ? 0 : sweep.body.edgeCount();
  for (const auto& [edge, kind] : sweep.edges) {
    // Edges outside the body are skipped. A later entry for the same edge overwrites an earlier
    // one, and edges with no entry keep whatever rim tags they already had.
    if (edge < 0 || edge >= edges) continue;
    // Grown, not only sized when empty, so that a shorter rim list handed in
    // is never written past its end.
    if (naming.rims.size() < static_cast<std::size_t>(edges)) naming.rims.resize(static_cast<std::size_t>(edges));
    naming.rims[static_cast<std::size_t>(edge)] = {numberedTag(feature, rimWord(kind))};
  }
}

bool tagMatches(const TagList& tags, FeatureId feature, std::string_view role, std::string_view of) {
  const std::string p = numberedTag(feature, role);
  if (!of.empty()) {
    // With of given, only the exact tag "f<id>:<role>:<of>" counts.
    const std::string wanted = p + ":" + std::string(of);
    return std::find(tags.begin(), tags.end(), wanted) != tags.end();
  }
  return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) {
    if (tag.compare(0, p.size(), p) != 0) return false;
    // Otherwise the tag must start with the feature and role and then either end or go on with ':'
    // or '('. Role "side" matches "f4:side" and "f4:side:0.1" but not "f4:side2:0.1", and an empty
    // role matches any tag of feature 4.
    if (role.empty() || tag.size() == p.size()) return true;
    const char next = tag[p.size()];
    return next == ':' || next == '(';
  });
}

std::optional<FeatureId> featureRefAt(std::string_view tag, std::size_t position, std::size_t& end) {
  // A reference needs an 'f' that does not follow a letter, digit, '_' or '.', then 1 to 19 digits
  // and a ':'. On success end is set just past the colon; on failure it is left untouched.
  if (position >= tag.size() || tag[position] != 'f') return std::nullopt;
  if (position > 0 && !referenceMayStartAfter(tag[position - 1])) return std::nullopt;
  std::size_t at = position + 1;
  std::uint64_t value = 0;
  while (at < tag.size() && tag[at] >= '0' && tag[at] <= '9' && at - position <= kMostReferenceDigits) {
    value = value * 10 + static_cast<std::uint64_t>(tag[at] - '0');
    ++at;
  }
  const std::size_t digits = at - position - 1;
  // The loop stops after 19 digits, so a 20th digit sits where the ':' must be and the number is
  // rejected.
  if (digits == 0 || digits > kMostReferenceDigits || at >= tag.size() || tag[at] != ':') return std::nullopt;
  end = at + 1;
  return FeatureId(value);
}

TagList prefixedTags(const TagList& tags, std::string_view prefix) {
  TagList out;
  out.reserve(tags.size());
  for (const std::string& tag : tags) out.push_back(prefixedTag(tag, prefix));
  sortUnique(out);
  return out;
}

Naming prefixedNaming(const Naming& naming, std::string_view prefix) {
  Naming out;
  out.faces.reserve(naming.faces.size());
  for (const TagList& face : naming.faces) out.faces.push_back(prefixedTags(face, prefix));
  out.rims.reserve(naming.rims.size());
  // Faces and rims keep their positions, so entry i still names face or edge i after prefixing.
  for (const TagList& rim : naming.rims) out.rims.push_back(rim.empty() ? TagList{} : prefixedTags(rim, prefix));
  return out;
}

}  // namespace torv::kest::model
