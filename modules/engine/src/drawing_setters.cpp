/*
 * Drawing property setters that replace a value and raise modificationCount only when the new
 * value differs from the stored one. Numbers compare by value, with NaN on either side counting as
 * a change. Colours compare only on the fields their method uses.
 */
#include <utility>

#include "torv/engine/drawing.hpp"

namespace torv::engine {
namespace {

// NaN on either side differs.
bool setterDiffers(double a, double b) { return !(a == b); }
bool setterDiffers(math::Vector2 a, math::Vector2 b) { return setterDiffers(a.x, b.x) || setterDiffers(a.y, b.y); }
bool setterDiffers(const math::Vector3& a, const math::Vector3& b) {
  return setterDiffers(a.x, b.x) || setterDiffers(a.y, b.y) || setterDiffers(a.z, b.z);
}

// The bytes a colour means by its method; the others only ride along.
bool setterSameColor(const Color& a, const Color& b) {
  if (a.method != b.method) return false;
  // Two ACI colours with index 3 match even if their RGB bytes differ. Any method other than ACI
  // or RGB matches on the method alone.
  if (a.method == ColorMethod::Aci) return a.index == b.index;
  if (a.method == ColorMethod::Rgb) return a.red == b.red && a.green == b.green && a.blue == b.blue;
  return true;
}

// Takes the value when it changes; the caller counts the change.
template <class T, class U>
bool setterReplaceWhen(bool changed, T& field, U&& value) {
  // Forwarding lets a string argument be moved in. The field is not touched when nothing changed.
  if (changed) field = std::forward<U>(value);
  return changed;
}

}  // namespace

void Drawing::setTitle(std::string text) {
  if (setterReplaceWhen(title != text, title, std::move(text))) ++modificationCount;
}

void Drawing::setAuthor(std::string text) {
  if (setterReplaceWhen(author != text, author, std::move(text))) ++modificationCount;
}

void Drawing::setSubject(std::string text) {
  if (setterReplaceWhen(subject != text, subject, std::move(text))) ++modificationCount;
}

void Drawing::setKeywords(std::string text) {
  if (setterReplaceWhen(keywords != text, keywords, std::move(text))) ++modificationCount;
}

void Drawing::setBasePoint(math::Vector2 point) {
  if (setterReplaceWhen(setterDiffers(basePoint, point), basePoint, point)) ++modificationCount;
}

void Drawing::setSnapBase(math::Vector2 point) {
  if (setterReplaceWhen(setterDiffers(snapBase, point), snapBase, point)) ++modificationCount;
}

void Drawing::setLimitsLower(math::Vector2 point) {
  if (setterReplaceWhen(setterDiffers(limitsLower, point), limitsLower, point)) ++modificationCount;
}

void Drawing::setLimitsUpper(math::Vector2 point) {
  if (setterReplaceWhen(setterDiffers(limitsUpper, point), limitsUpper, point)) ++modificationCount;
}

void Drawing::setLimitCheck(bool on) {
  if (setterReplaceWhen(limitsCheck != on, limitsCheck, on)) ++modificationCount;
}

void Drawing::setCurrentColor(const Color& color) {
  if (setterReplaceWhen(!setterSameColor(currentColor, color), currentColor, color)) ++modificationCount;
}

// The material is set without a comparison and never counts as a modification.
void Drawing::setCurrentMaterial(std::string name) { currentMaterial = std::move(name); }

void Drawing::setCurrentUcs(const Ucs& ucs) {
  // The replacement UCS is dropped even when modelUcs does not change, so in model space
  // currentUcs then returns modelUcs.
  replacementUcs.reset();
  if (setterReplaceWhen(!(modelUcs == ucs), modelUcs, ucs)) ++modificationCount;
}

void Drawing::setUcsOrthoOrigin(int orthographic, math::Vector3 origin) {
  // Only indices 1 to 6 are written; any other index is ignored without counting, and slot 0 is
  // never written here.
  if (orthographic < 1 || orthographic > 6) return;
  math::Vector3& stored = ucsOrthoOrigins[static_cast<std::size_t>(orthographic)];
  if (setterReplaceWhen(setterDiffers(stored, origin), stored, origin)) ++modificationCount;
}

}  // namespace torv::engine
