// How a repeating feature (a pattern, a mirror) computes another feature of
// the timeline once more as one of its instances, reads what that feature did
// to its bodies, and gives the faces of each instance names of their own.

#include <string>

#include "torv/model/design.hpp"
#include "torv/model/input_resolution.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/regen_pass.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// ASCII letters, digits and underscore only.
bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A mark counts only at a word start, so in "ref1:x" the "f1:" follows 'e' and is not a mark.
bool startsWord(std::string_view text, std::size_t at) { return at == 0 || !isWordCharacter(text[at - 1]); }

// Feature 12 gives "f12:".
std::string markOf(FeatureId feature) { return "f" + std::to_string(feature.value) + ":"; }

// Puts the set-aside feature and type back on every way out of the repeated
// computation, a throw included.
class RepetitionScope {
 public:
  // Saves the pass's current feature and type. The destructor restores those two and clears
  // repeating, but leaves the repetition matrix as it was.
  RepetitionScope(RegenPass& pass, const Feature& copy, const FeatureType* type, const math::Matrix4& transform)
      : pass_(pass), feature_(pass.feature), type_(pass.type) {
    pass.feature = &copy;
    pass.type = type;
    pass.repetition = transform;
    pass.repeating = true;
  }
  ~RepetitionScope() {
    pass_.feature = feature_;
    pass_.type = type_;
    pass_.repeating = false;
  }
  RepetitionScope(const RepetitionScope&) = delete;
  RepetitionScope& operator=(const RepetitionScope&) = delete;

 private:
  RegenPass& pass_;
  const Feature* feature_;
  const FeatureType* type_;
};

void markFaces(Naming& naming, FeatureId feature, std::string_view label) {
  for (TagList& tags : naming.faces)
    for (std::string& tag : tags) tag = markInstance(tag, feature, label);
}

// The body's state before the source: the nearest earlier feature that wrote
// it, else the shape it was given; nothing when the source made it.
BodyState stateBefore(const RegenPass& pass, std::size_t sourceIndex, BodyId id) {
  // Walks the features before the source from the nearest backwards, and the first write of the
  // body found wins. Only bodies no feature created fall back to their given shape; any other body
  // yields an empty state.
  for (std::size_t i = sourceIndex; i-- > 0;) {
    const FeatureResult* r = pass.latestResult(pass.design.features[i].id);
    if (!r) continue;
    for (const MadeBody& m : r->writes)
      if (m.id == id) return {m.shape, m.naming};
  }
  const DesignBody* b = pass.design.findBody(id);
  if (b && !b->createdBy && !b->givenShape.isEmpty()) return {b->givenShape, namingOf(*b)};
  return {};
}

}  // namespace

// After each word-start mark not already followed by '@', "@label:" is inserted. For feature 4 and
// label "2", "f4:face3" becomes "f4:@2:face3", while "f4:@1:face3" stays as it is, so marking
// twice changes nothing.
std::string markInstance(std::string_view tag, FeatureId feature, std::string_view label) {
  const std::string mark = markOf(feature);
  std::string out;
  std::size_t copied = 0;
  std::size_t at = tag.find(mark);
  while (at != std::string_view::npos) {
    const std::size_t after = at + mark.size();
    out.append(tag.substr(copied, after - copied));
    copied = after;
    if (startsWord(tag, at) && (after == tag.size() || tag[after] != '@')) out.append("@").append(label).append(":");
    at = tag.find(mark, after);
  }
  out.append(tag.substr(copied));
  return out;
}

// Word-start marks of the source become marks of the current feature, and then the instance label
// is added. With source 3, current 7 and label "b", "f3:edge1" becomes "f7:@b:edge1".
std::string RegenContext::instanceTag(FeatureId source, std::string_view label, const std::string& tag) const {
  const FeatureId current = pass_->feature->id;
  const std::string from = markOf(source);
  const std::string to = markOf(current);
  std::string out;
  std::size_t copied = 0;
  std::size_t at = tag.find(from);
  while (at != std::string::npos) {
    out.append(tag, copied, at - copied);
    out.append(startsWord(tag, at) ? to : from);
    copied = at + from.size();
    at = tag.find(from, copied);
  }
  out.append(tag, copied);
  return markInstance(out, current, label);
}

core::Result<bool> RegenContext::again(FeatureId source, std::string_view key, const math::Matrix4& transform,
                                       std::string_view label) {
  RegenPass& p = *pass_;
  if (p.repeating) return refused(p.label() + ": a feature that is itself being repeated cannot repeat another");
  auto found = sourceOf(p, *p.feature, *p.type, source.value, key);
  if (core::isError(found)) return core::errorOf(found);
  const Source& s = core::valueOf(found);

  // The copy takes the current feature's id and name, so tags the source's compute code makes
  // carry the repeating feature's id.
  Feature copy = *s.feature;
  copy.id = p.feature->id;
  copy.name = p.feature->name;
  core::Result<bool> done = true;
  {
    // The scope ends before the message is built, so label() in lead names the repeating feature
    // rather than the source.
    RepetitionScope scope(p, copy, s.type, transform);
    done = s.type->compute(*this);
  }
  const std::string lead = p.label() + ": instance " + std::string(label) + ": ";
  if (core::isError(done)) {
    const core::Error& e = core::errorOf(done);
    return core::Error(e.code, lead + e.message);
  }
  // An error parked in pendingError during compute fails the instance even when compute returned
  // success.
  if (!p.pendingError.empty()) return refused(lead + p.pendingError);

  // Writes of earlier instances already carry a mark followed by '@' and are left as they are, so
  // only this instance's new tags get its label.
  for (MadeBody& m : p.result.writes) markFaces(m.naming, p.feature->id, label);
  commitChanges();
  return true;
}

core::Result<std::vector<RegenContext::SourceBody>> RegenContext::sourceBodies(FeatureId source, std::string_view key) {
  RegenPass& p = *pass_;
  auto found = sourceOf(p, *p.feature, *p.type, source.value, key);
  if (core::isError(found)) return core::errorOf(found);
  const Source& s = core::valueOf(found);
  const FeatureResult* result = p.latestResult(s.feature->id);
  std::vector<SourceBody> list;
  // A source with no result yet gives an empty list.
  if (!result) return list;
  for (const MadeBody& m : result->writes) {
    BodyState before = stateBefore(p, s.index, m.id);
    list.push_back({m.id, std::move(before.shape), m.shape, std::move(before.naming), m.naming});
  }
  for (const SourceBody& b : list) p.noteBodyRead(b.id);
  return list;
}

}  // namespace torv::kest::model
