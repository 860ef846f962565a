/*
 * Checks a written DXF text in two passes over the same string. dxfStructureProblems reads the
 * text as code and value line pairs. It checks that each code parses and each value fits the kind
 * that dxfValueKindOf gives the code. It also checks that handles are unique, sections open and
 * close in the expected order with EOF last, each table's stated count matches its entries, and
 * every pointer names a handle. It then calls dxfOwnerProblems. That pass rebuilds the file as
 * DxfRecord values with dxfRecordsOf and checks each owner pointer against what the owner lists,
 * holds or names.
 */
#pragma once

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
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

// Codes are classified by fixed ranges, and any code not listed counts as text, which accepts any
// value. For example, 10 is real, 70 is integer, 290 is boolean, 330 is handle and 8 is text.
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

// These are the handle codes that refer to another record. 5 and 105 define a record's own handle,
// and 320–329 are handles that this check does not resolve.
inline bool dxfIsPointer(int code) {
  return (code >= 330 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481;
}

// The whole value must parse: "12a" or a trailing space fails. Because from_chars skips no leading
// space and takes no plus sign, "+1" and " 1" fail too.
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
    // Handles are parsed as base-16 numbers, so "5D" fits and "5G" does not.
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

// One record of the file as the ownership rules see it.
struct DxfRecord {
  std::string type;
  std::string handle;
  std::string owner;  // the first 330 outside a 102 group; empty without one
  std::string name;   // group 2
  // This is the section that is current when the record starts, so a SECTION record carries the
  // name of the section before it.
  std::string section;
  std::string table;  // the handle of the TABLE an entry lies in
  std::string block;  // the owner of the BLOCK an entity lies in
  // This is the 360 found inside a {ACAD_XDICTIONARY group.
  std::string extensionDictionary;
  std::vector<std::string> entries;   // 350 and 360 of a dictionary
  std::vector<std::string> pointers;  // every pointer group, 102 groups included
};

// Section, table, block and the open 102 group are state carried across records while the pairs
// are read in order.
inline std::vector<DxfRecord> dxfRecordsOf(const std::string& text) {
  std::vector<DxfRecord> records;
  std::istringstream in(text);
  std::string codeLine, value, section, table, block, group;
  bool expectSection = false;
  // Reading stops at the first code line without a value line. atoi skips leading spaces, so
  // padded codes such as "  0" are read.
  while (std::getline(in, codeLine) && std::getline(in, value)) {
    const int code = std::atoi(codeLine.c_str());
    if (code == 0) {
      // A TABLE's handle follows its group 0, so it is known only when the next record starts.
      // From then on, entries get that handle as their table until ENDTAB.
      if (!records.empty() && records.back().type == "TABLE") table = records.back().handle;
      // ENDTAB clears the table before the record is pushed, so ENDTAB itself belongs to no table.
      if (value == "ENDTAB") table.clear();
      // A BLOCK clears the block, which is set again from the BLOCK's own 330 further down.
      if (value == "BLOCK") block.clear();
      records.push_back({value, "", "", "", section, table, block, "", {}, {}});
      expectSection = value == "SECTION";
      // A 102 group never carries over into the next record.
      group.clear();
      continue;
    }
    // Pairs before the first group 0 belong to no record and are skipped.
    if (records.empty()) continue;
    DxfRecord& r = records.back();
    if (expectSection && code == 2) {
      section = value;
      expectSection = false;
    }
    if (code == 102) {
      // "{ACAD_REACTORS" opens a group named ACAD_REACTORS, and "}" closes it by leaving the name
      // empty.
      group = value.starts_with('{') ? value.substr(1) : "";
      continue;
    }
    if ((code == 5 || code == 105) && r.handle.empty()) r.handle = value;
    if (code == 2 && r.name.empty()) r.name = value;
    // A pointer of "0" is a null reference and is not kept. Pointers inside 102 groups are kept,
    // because this line comes before the group check.
    if (dxfIsPointer(code) && value != "0") r.pointers.push_back(value);
    if (group == "ACAD_XDICTIONARY" && code == 360) r.extensionDictionary = value;
    // Everything else inside a 102 group is skipped, so a reactor's 330 never becomes the record's
    // owner.
    if (!group.empty()) continue;
    if (code == 330 && r.owner.empty()) {
      r.owner = value;
      // The BLOCK's owner is its block record, and every entity that follows until the next BLOCK
      // is expected to have that same owner.
      if (r.type == "BLOCK") block = value;
    }
    // Both 350 and 360 entries count as listed by a dictionary of either kind.
    if ((code == 350 || code == 360) && (r.type == "DICTIONARY" || r.type == "ACDBDICTIONARYWDFLT")) {
      r.entries.push_back(value);
    }
  }
  return records;
}

// These records are owned by the main entity they follow, not by a table or block.
inline bool dxfIsSubRecord(const std::string& type) { return type == "VERTEX" || type == "ATTRIB" || type == "SEQEND"; }

inline bool dxfIsDictionary(const DxfRecord& r) { return r.type == "DICTIONARY" || r.type == "ACDBDICTIONARYWDFLT"; }

// The name is taken by value so it can be lowercased in place, which makes "*Paper_Space0" match
// as well.
inline bool dxfIsLayoutBlockName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "*model_space" || name.starts_with("*paper_space");
}

// Owners point back at what they own: a dictionary lists its entries, a table
// holds its entries, a block record is the block its entities lie in, an
// entity's vertices and attributes follow it, and any other owner names the
// record it owns.
inline std::vector<std::string> dxfOwnerProblems(const std::string& text) {
  // When a handle appears twice, emplace keeps the first record. The duplicate itself is reported
  // by dxfStructureProblems.
  const std::vector<DxfRecord> records = dxfRecordsOf(text);
  std::map<std::string, const DxfRecord*> byHandle;
  for (const DxfRecord& r : records) {
    if (!r.handle.empty()) byHandle.emplace(r.handle, &r);
  }
  std::vector<std::string> problems;
  const auto contains = [](const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
  };
  // mainEntity is updated before the skip below, so it always names the latest entity that is not
  // a sub-record, even one without a handle.
  std::string mainEntity;
  for (const DxfRecord& r : records) {
    const bool sub = dxfIsSubRecord(r.type);
    if (!sub && (r.section == "ENTITIES" || r.section == "BLOCKS")) mainEntity = r.handle;
    // Records with no handle, with no owner or with a null owner are not checked.
    if (r.handle.empty() || r.owner.empty() || r.owner == "0") continue;
    const auto found = byHandle.find(r.owner);
    // The pointer check in dxfStructureProblems reports an owner handle that names no record.
    if (found == byHandle.end()) continue;  // the pointer rule reports it
    const DxfRecord& owner = *found->second;
    const std::string who = r.type + " " + r.handle;
    // The first matching case decides. An extension dictionary is settled here before any other
    // rule can ask whether its owner lists it.
    if (owner.extensionDictionary == r.handle) {
      continue;  // the owner names it as its extension dictionary
    } else if (sub) {
      if (r.owner != mainEntity) problems.push_back(who + " is owned by " + r.owner + ", not by " + mainEntity);
    } else if (dxfIsDictionary(owner)) {
      if (!contains(owner.entries, r.handle)) problems.push_back("owner " + r.owner + " does not list " + who);
    } else if (owner.type == "TABLE") {
      if (r.table != r.owner) problems.push_back(who + " names table " + r.owner + " but lies outside it");
    } else if (owner.type == "BLOCK_RECORD" && r.section == "ENTITIES") {
      if (!dxfIsLayoutBlockName(owner.name)) problems.push_back(who + " in ENTITIES is owned by block " + owner.name);
    } else if (owner.type == "BLOCK_RECORD" && r.section == "BLOCKS") {
      // A BLOCK and the block record that owns it must carry the same group 2 name.
      if (r.type == "BLOCK" && owner.name != r.name) {
        problems.push_back("block " + r.name + " names the record of block " + owner.name);
      } else if (r.type != "BLOCK" && r.owner != r.block) {
        problems.push_back(who + " lies in the block of " + r.block + " but is owned by " + r.owner);
      }
    } else if (!contains(owner.pointers, r.handle)) {
      problems.push_back("owner " + r.owner + " does not name " + who);
    }
  }
  // This checks the reverse direction: every entry a dictionary lists, and every extension
  // dictionary a record names, must name that record as its owner. Entries that name no record are
  // left to the pointer check.
  for (const DxfRecord& r : records) {
    for (const std::string& entry : r.entries) {
      const auto found = byHandle.find(entry);
      if (found != byHandle.end() && found->second->owner != r.handle) {
        problems.push_back("dictionary " + r.handle + " lists " + entry + " owned by " + found->second->owner);
      }
    }
    if (r.extensionDictionary.empty()) continue;
    const auto found = byHandle.find(r.extensionDictionary);
    if (found != byHandle.end() && found->second->owner != r.handle) {
      problems.push_back("extension dictionary " + r.extensionDictionary + " of " + r.handle + " is owned by " +
                         found->second->owner);
    }
  }
  return problems;
}

// `sections` are the names expected, in order.
inline std::vector<std::string> dxfStructureProblems(const std::string& text,
                                                     const std::vector<std::string>& sections) {
  std::vector<std::string> problems;
  // This is a separate read of the text. line is the 1-based number of each code line, so it steps
  // by 2 per pair.
  std::istringstream in(text);
  std::string codeLine, value;
  std::vector<std::string> seen;
  std::set<std::string> handles;
  std::vector<std::pair<int, std::string>> pointers;
  bool open = false, ended = false, expectName = false;
  // TABLES: the count each table states and the entries that follow it.
  std::string table;
  // tableCount stays -1 until a 70 is read in the table head, so a table without a count is
  // reported whenever it has any entries.
  int tableCount = -1, tableEntries = 0;
  bool inTableHead = false;
  // Nothing is reported before a table name is read. Clearing the name stops records after ENDTAB
  // from being counted as entries.
  const auto closeTable = [&] {
    if (!table.empty() && tableCount != tableEntries) {
      problems.push_back("table " + table + " says " + std::to_string(tableCount) + " entries, has " +
                         std::to_string(tableEntries));
    }
    table.clear();
  };
  for (int line = 1; std::getline(in, codeLine); line += 2) {
    // Anything after EOF is reported once, and reading stops.
    if (ended) {
      problems.push_back("text after EOF at line " + std::to_string(line));
      break;
    }
    if (!std::getline(in, value)) {
      problems.push_back("code without a value at line " + std::to_string(line));
      break;
    }
    int code = 0;
    // Leading spaces are skipped, so a right-aligned code such as "  0" parses. A trailing space
    // or carriage return leaves end short of the line's end and fails.
    const auto trimmed = codeLine.find_first_not_of(' ');
    const char* first = codeLine.data() + (trimmed == std::string::npos ? codeLine.size() : trimmed);
    const auto [end, ec] = std::from_chars(first, codeLine.data() + codeLine.size(), code);
    if (ec != std::errc() || end != codeLine.data() + codeLine.size()) {
      problems.push_back("not a group code at line " + std::to_string(line) + ": " + codeLine);
      // A pair whose code does not parse gets no further checks.
      continue;
    }
    if (!dxfValueFits(dxfValueKindOf(code), value)) {
      problems.push_back("group " + std::to_string(code) + " at line " + std::to_string(line) + " holds " + value);
    }
    if (code == 5 || code == 105) {
      // insert returns false when the handle was seen before.
      if (!handles.insert(value).second) problems.push_back("handle " + value + " twice");
    }
    // Pointers are resolved only after the whole text is read, because they may refer to records
    // further on.
    if (dxfIsPointer(code) && value != "0") pointers.emplace_back(code, value);
    if (expectName) {
      if (code != 2) problems.push_back("section without a name at line " + std::to_string(line));
      // The value is recorded even when the code is not 2, so the order check below still lines up
      // the remaining sections.
      seen.push_back(value);
      expectName = false;
      continue;
    }
    if (code != 0) {
      // Between TABLE and the next group 0, code 2 gives the table's name and code 70 its stated
      // count.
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
      // Closing on TABLE as well as ENDTAB means a table without ENDTAB is still checked when the
      // next one starts.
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
  // The whole list must match, so a missing, extra or swapped section fails alike.
  if (seen != sections) problems.push_back("sections out of order");
  for (const auto& [code, handle] : pointers) {
    if (!handles.contains(handle)) problems.push_back("group " + std::to_string(code) + " names no record: " + handle);
  }
  // The ownership checks always run, even when structure problems were found.
  for (std::string& problem : dxfOwnerProblems(text)) problems.push_back(std::move(problem));
  return problems;
}

}  // namespace torv::io::dxf::testing
