#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"
#include "torv/dwg/xdata_app.hpp"

namespace kdraw::testing {

// Every field of a record as text, so that a copy compares with its source
// whole and a change anywhere inside it shows. Records nested in entities
// get an overload next to the entity that holds them.
struct Fields {
  std::string text;

  Fields& operator<<(double value) {
    char digits[32];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end).push_back(' ');
    return *this;
  }
  template <class I>
    requires std::is_integral_v<I>
  Fields& operator<<(I value) {
    text += std::to_string(static_cast<long long>(value));
    text += ' ';
    return *this;
  }
  Fields& operator<<(const std::string& value) {
    text += '"' + value + "\" ";
    return *this;
  }
  Fields& operator<<(const Point2& p) { return *this << p.x << p.y; }
  Fields& operator<<(const Point3& p) { return *this << p.x << p.y << p.z; }
  Fields& operator<<(const Color& c) { return *this << c.index << c.hasRgb << c.red << c.green << c.blue; }
  Fields& operator<<(const XdataItem& i) {
    *this << i.code << i.text << i.binary << i.x << i.y << i.z << i.real << i.integer;
    return *this << i.refTable << i.refName;
  }
  Fields& operator<<(const XdataApp& a) { return *this << a.appName << a.items; }

  template <class T>
  Fields& operator<<(const std::vector<T>& list) {
    text += "[ ";
    for (const T& item : list) *this << item;
    text += "] ";
    return *this;
  }
  template <class T, std::size_t N>
  Fields& operator<<(const std::array<T, N>& list) {
    for (const T& item : list) *this << item;
    return *this;
  }
  template <class A, class B>
  Fields& operator<<(const std::pair<A, B>& pair) {
    return *this << pair.first << pair.second;
  }
  template <class T>
  Fields& operator<<(const std::optional<T>& part) {
    if (!part) {
      text += "absent ";
      return *this;
    }
    return *this << *part;
  }
};

// The common part of every entity.
inline Fields commonFields(const Entity& e) {
  Fields f;
  f << e.handle << e.layer << e.colorIndex << e.trueColor << e.linetype << e.linetypeScale << e.lineweight;
  f << e.paperSpace << e.thickness << e.material << e.xdata;
  return f;
}

}  // namespace kdraw::testing
