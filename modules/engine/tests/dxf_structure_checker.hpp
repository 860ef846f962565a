#pragma once

#include <charconv>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// What any DXF reader relies on, checked on a written file's text by the
// tests' own rules: every problem found, empty for a sound file.
namespace torv::io::dxf::testing {

enum class DxfValueKind { text, real, integer, handle, boolean };

inline DxfValueKind dxfValueKindOf(int code) {
  if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
      (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059)) {
    return DxfValueKind::real;
  }
  if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 289) ||
      (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
      (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071)) {
    return DxfValueKind::integer;
  }
  if (code >= 290 && code <= 299) return DxfValueKind::boolean;
  if (code == 5 || code == 105 || (code >= 320 && code <= 369) || (code >= 390 && code <= 399) ||
      (code >= 480 && code <= 481) || code == 1005) {
    return DxfValueKind::handle;
  }
  return DxfValueKind::text;
}

inline bool dxfIsPointer(int code) {
  return (code >= 330 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481;
}

inline bool dxfValueFits(DxfValueKind kind, std::string_view value) {
  const char* first = value.data();
  const char* last = first + value.size();
  switch (kind) {
    case DxfValueKind::real: {
      double v = 0;
      const auto [end, ec] = std::from_chars(first, last, v);
      return ec == std::errc() && end == last;
    }
    case DxfValueKind::integer: {
      std::int64_t v = 0;
      const auto [end, ec] = std::from_chars(first, last, v);
      return ec == std::errc() && end == last;
    }
    case DxfValueKind::boolean:
      return value == "0" || value == "1";
    case DxfValueKind::handle: {
      std::uint64_t v = 0;
      const auto [end, ec] = std::from_chars(first, last, v, 16);
      return !value.empty() && ec == std::errc() && end == last;
    }
    case DxfValueKind::text:
      return true;
  }
  return false;
}

// `sections` are the names expected, in order.
inline std::vector<std::string> dxfStructureProblems(const std::string& text,
                                                     const std::vector<std::string>& sections) {
  std::vector<std::string> problems;
  std::istringstream in(text);
  std::string codeLine, value;
  std::vector<std::string> seen;
  std::set<std::string> handles;
  std::vector<std::pair<int, std::string>> pointers;
  bool open = false, ended = false, expectName = false;
  // TABLES: the count each table states and the entries that follow it.
  std::string table;
  int tableCount = -1, tableEntries = 0;
  bool inTableHead = false;
  const auto closeTable = [&] {
    if (!table.empty() && tableCount != tableEntries) {
      problems.push_back("table " + table + " says " + std::to_string(tableCount) + " entries, has " +
                         std::to_string(tableEntries));
    }
    table.clear();
  };
  for (int line = 1; std::getline(in, codeLine); line += 2) {
    if (ended) {
      problems.push_back("text after EOF at line " + std::to_string(line));
      break;
    }
    if (!std::getline(in, value)) {
      problems.push_back("code without a value at line " + std::to_string(line));
      break;
    }
    int code = 0;
    const auto trimmed = codeLine.find_first_not_of(' ');
    const char* first = codeLine.data() + (trimmed == std::string::npos ? codeLine.size() : trimmed);
    const auto [end, ec] = std::from_chars(first, codeLine.data() + codeLine.size(), code);
    if (ec != std::errc() || end != codeLine.data() + codeLine.size()) {
      problems.push_back("not a group code at line " + std::to_string(line) + ": " + codeLine);
      continue;
    }
    if (!dxfValueFits(dxfValueKindOf(code), value)) {
      problems.push_back("group " + std::to_string(code) + " at line " + std::to_string(line) + " holds " + value);
    }
    if (code == 5 || code == 105) {
      if (!handles.insert(value).second) problems.push_back("handle " + value + " twice");
    }
    if (dxfIsPointer(code) && value != "0") pointers.emplace_back(code, value);
    if (expectName) {
      if (code != 2) problems.push_back("section without a name at line " + std::to_string(line));
      seen.push_back(value);
      expectName = false;
      continue;
    }
    if (code != 0) {
      if (inTableHead && code == 2) table = value;
      if (inTableHead && code == 70) tableCount = std::atoi(value.c_str());
      continue;
    }
    inTableHead = false;
    if (value == "SECTION") {
      if (open) problems.push_back("section inside " + seen.back());
      open = expectName = true;
    } else if (value == "ENDSEC") {
      if (!open) problems.push_back("ENDSEC outside a section at line " + std::to_string(line));
      open = false;
    } else if (value == "EOF") {
      if (open) problems.push_back("EOF inside section " + seen.back());
      ended = true;
    } else if (value == "TABLE") {
      closeTable();
      inTableHead = true;
      tableCount = -1;
      tableEntries = 0;
    } else if (value == "ENDTAB") {
      closeTable();
    } else if (!table.empty()) {
      ++tableEntries;
    }
  }
  if (!ended) problems.push_back("no EOF");
  if (open) problems.push_back("last section not closed");
  if (seen != sections) problems.push_back("sections out of order");
  for (const auto& [code, handle] : pointers) {
    if (!handles.contains(handle)) problems.push_back("group " + std::to_string(code) + " names no record: " + handle);
  }
  return problems;
}

}  // namespace torv::io::dxf::testing
