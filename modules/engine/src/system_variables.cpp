/*
 * A sorted, constant list of the names of environment-only variables answers whether a variable is
 * view-only or process-wide, using binary search. `ProcessVariables` holds the process-wide values
 * in three maps keyed by name, one each for ints, reals and strings, and one mutex guards them
 * all. `set*` inserts or changes a value and then calls the listener. `adopt*` only fills in names
 * that are missing and stays silent. One shared store is reached through `processVariables()`.
 */
#include "torv/engine/system_variables.hpp"

#include <algorithm>
#include <array>

namespace torv::engine {
namespace {

// Settings of the program's surroundings rather than of a drawing: changing
// one never marks a drawing modified.
constexpr std::array<std::string_view, 74> kViewOnly = [] {
  std::array<std::string_view, 74> names = {
      "APERTURE",       "AUTOSNAP",      "AUTOTRACKING",         "CMDECHO",          "CROSSINGAREACOLOR",
      "CTAB",           "CURSORSIZE",    "DBLCLKEDIT",           "DYNMODE",          "DYNPICOORDS",
      "EXPERT",         "FILEDIA",       "GRIPBLOCK",            "GRIPCOLOR",        "GRIPCONTOUR",
      "GRIPHOT",        "GRIPMULTIFUNCTIONAL", "GRIPOBJLIMIT",   "GRIPS",            "GRIPSIZE",
      "GRIPTIPS",       "HIGHLIGHT",     "HPMAXLINES",           "HPQUICKPREVIEW",   "INPUTHISTORYMODE",
      "ISAVEBAK",       "LAYLOCKFADECTL", "LAYOUTREGENCTL",      "MAXSORT",          "MBUTTONPAN",
      "NAVBAR",         "NAVSWHEEL",     "NAVVCUBE",             "NAVVCUBEDISPLAY",  "NAVVCUBEOPACITY",
      "NAVVCUBESIZE",   "NOMUTT",        "OBJECTISOLATIONMODE",  "OSMODE",           "OSOPTIONS",
      "PICKADD",        "PICKAUTO",      "PICKBOX",              "PICKDRAG",         "PICKFIRST",
      "POLARANG",       "POLARDIST",     "PREVIEWEFFECT",        "ROLLOVERTIPS",     "SAVEFILEPATH",
      "SAVETIME",       "SCROLLBAR",     "SDI",                  "SELECTIONAREA",    "SELECTIONAREAOPACITY",
      "SELECTIONCYCLING", "SELECTIONPREVIEW", "SHORTCUTMENU",    "STARTUP",          "TEMPOVERRIDES",
      "TEXTEVAL",       "TILEMODE",      "TOOLTIPS",             "TRANSPARENCYDISPLAY", "VIEWCUBE",
      "WINDOWAREACOLOR", "XDWGFADECTL",  "XLOADCTL",             "XREFNOTIFY",       "ZOOMFACTOR",
      "GPURENDER",      "QPMODE",        "UCSORTHO",             "UCSAXISANG",
  };
  // `std::sort` is constexpr here, so the list is sorted at compile time. That ordering is what
  // `binary_search` and the `adjacent_find` duplicate check below rely on.
  std::sort(names.begin(), names.end());
  return names;
}();

// A name left out of the list would stand as an empty one, sorted first.
static_assert(!kViewOnly.front().empty(), "the view-only list is short of names");
static_assert(std::adjacent_find(kViewOnly.begin(), kViewOnly.end()) == kViewOnly.end(),
              "a view-only name is listed twice");

// Names longer than every listed one cannot match, so upper-casing into a
// small buffer is enough.
constexpr std::size_t kLongest = 32;

// The match is exact and case-sensitive. The caller must pass the name in upper case.
bool isListedViewOnly(std::string_view upper) noexcept {
  return std::binary_search(kViewOnly.begin(), kViewOnly.end(), upper);
}

}  // namespace

bool isProcessVariable(std::string_view name) noexcept {
  // The name is not upper-cased here. `TILEMODE` and `CTAB` are in the view-only list but are
  // excluded from the process-wide ones.
  return name != "TILEMODE" && name != "CTAB" && isListedViewOnly(name);
}

bool isViewOnlyVariable(std::string_view name) noexcept {
  // This rejects names that would overflow the 32-character buffer below.
  if (name.size() > kLongest) return false;
  char upper[kLongest];
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Upper-casing covers ASCII only. Every other byte, including UTF-8 bytes, is copied
    // unchanged.
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
  }
  return isListedViewOnly(std::string_view(upper, name.size()));
}

std::optional<std::int32_t> ProcessVariables::intValue(std::string_view name) const {
  std::lock_guard lock(mutex_);
  // The key is copied into a `std::string` for the lookup, once per call.
  auto found = ints_.find(std::string(name));
  return found == ints_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<double> ProcessVariables::realValue(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto found = reals_.find(std::string(name));
  return found == reals_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> ProcessVariables::stringValue(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto found = strings_.find(std::string(name));
  return found == strings_.end() ? std::nullopt : std::optional(found->second);
}

template <class Map, class T>
void ProcessVariables::set(Map& map, std::string_view name, T value) {
  {
    std::lock_guard lock(mutex_);
    // A new name is inserted and the listener is notified. An existing name with an equal value
    // returns early with no notification. Otherwise the value is replaced and the listener is
    // notified. Calling `setInt("X", 1)` twice therefore notifies once.
    auto [at, inserted] = map.try_emplace(std::string(name), value);
    if (!inserted) {
      if (at->second == value) return;
      at->second = std::move(value);
    }
  }
  // This runs after the inner block, so the lock has been released before `notify` takes it again.
  notify();
}

void ProcessVariables::setInt(std::string_view name, std::int32_t value) { set(ints_, name, value); }
void ProcessVariables::setReal(std::string_view name, double value) { set(reals_, name, value); }
void ProcessVariables::setString(std::string_view name, std::string value) { set(strings_, name, std::move(value)); }

// The value is inserted only if the name is absent. An existing value is never overwritten, and
// adopting never notifies.
void ProcessVariables::adoptInt(std::string_view name, std::int32_t value) {
  std::lock_guard lock(mutex_);
  ints_.try_emplace(std::string(name), value);
}

void ProcessVariables::adoptReal(std::string_view name, double value) {
  std::lock_guard lock(mutex_);
  reals_.try_emplace(std::string(name), value);
}

void ProcessVariables::adoptString(std::string_view name, std::string value) {
  std::lock_guard lock(mutex_);
  strings_.try_emplace(std::string(name), std::move(value));
}

void ProcessVariables::setListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  // Replacing the listener under the lock lets `notify` always copy a complete function, either
  // the old one or the new one.
  listener_ = std::move(listener);
}

// The listener may read variables itself, so it runs without the lock, on
// a copy taken under it.
void ProcessVariables::notify() {
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    listener = listener_;
  }
  if (listener) listener();
}

ProcessVariables& processVariables() {
  // One store for the whole process, created on first use.
  static ProcessVariables store;
  return store;
}

}  // namespace torv::engine
