#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace torv::engine {

// The variables shared by every drawing of the process (the view-only names
// but TILEMODE and CTAB). Any drawing's constructor adds to it, on any
// thread, so every access takes the store's one lock.
class ProcessVariables {
 public:
  [[nodiscard]] std::optional<std::int32_t> intValue(std::string_view name) const;
  [[nodiscard]] std::optional<double> realValue(std::string_view name) const;
  [[nodiscard]] std::optional<std::string> stringValue(std::string_view name) const;

  // Store the value and call the listener; nothing when the store holds
  // exactly this value already.
  void setInt(std::string_view name, std::int32_t value);
  void setReal(std::string_view name, double value);
  void setString(std::string_view name, std::string value);

  // Insert when the name is absent, keeping a value already there; the
  // listener is not called.
  void adoptInt(std::string_view name, std::int32_t value);
  void adoptReal(std::string_view name, double value);
  void adoptString(std::string_view name, std::string value);

  // Called after a real change, outside the lock; empty by default.
  void setListener(std::function<void()> listener);

 private:
  template <class Map, class T>
  void set(Map& map, std::string_view name, T value);
  void notify();

  mutable std::mutex mutex_;
  std::function<void()> listener_;
  std::unordered_map<std::string, std::int32_t> ints_;
  std::unordered_map<std::string, double> reals_;
  std::unordered_map<std::string, std::string> strings_;
};

// The store, made on first use and kept until the process ends.
[[nodiscard]] ProcessVariables& processVariables();

// Exact, case-sensitive names.
[[nodiscard]] bool isProcessVariable(std::string_view name) noexcept;
// Any letter case: the 74 names whose change never counts as a modification.
[[nodiscard]] bool isViewOnlyVariable(std::string_view name) noexcept;

}  // namespace torv::engine
