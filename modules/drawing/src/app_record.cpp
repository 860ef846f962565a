/*
 * Turns an AppRecord into a flat list of xdata items stored on an entity under kAppName, and reads
 * such a list back. The list holds the prefixed kind, then the version, then each field in the
 * map's order: its key, followed by either one real item or a count item and that many text
 * chunks. encodeAppRecord and decodeAppRecord mirror each other, and appRecordOf and
 * writeAppRecord apply them to entities. Decoding gives none as soon as an item breaks this
 * layout.
 */
#include "torv/drawing/app_record.hpp"

#include <string_view>

#include "torv/engine/drawing.hpp"
#include "torv/engine/entity.hpp"

namespace torv::kest::drawing::detail {
namespace {

// The kind text follows this prefix in the same first item, and decoding strips the prefix back
// off.
constexpr std::string_view kKindPrefix = "QUORVANE:";
// Text fields are cut into items of at most this many bytes.
constexpr std::size_t kChunkBytes = 250;
// Item codes for text chunks and keys, reals, the version, and a text field's chunk count.
constexpr std::int32_t kTextCode = 1000;
constexpr std::int32_t kRealCode = 1040;
constexpr std::int32_t kVersionCode = 1070;
constexpr std::int32_t kCountCode = 1071;

// Writes a count item and then the chunks, so 600 bytes give a count of 3 and chunks of 250, 250
// and 100 bytes. Chunks are cut at byte positions, so a multi-byte character can span two items
// until decoding joins them again.
void encodeText(std::vector<engine::XdataValue>& items, const std::string& text) {
  // Empty text still gets one chunk, so every text field has a count of at least 1, which
  // decodeText requires.
  const std::size_t chunks = std::max<std::size_t>(1, (text.size() + kChunkBytes - 1) / kChunkBytes);
  items.push_back({kCountCode, static_cast<std::int32_t>(chunks)});
  for (std::size_t i = 0; i < chunks; ++i) {
    const std::size_t start = i * kChunkBytes;
    // The start check only matters for the empty text's single chunk, which is written as an empty
    // string.
    items.push_back({kTextCode, start < text.size() ? text.substr(start, kChunkBytes) : std::string()});
  }
}

// Null when the item holds no string, whatever its code.
const std::string* textOf(const engine::XdataValue& item) { return std::get_if<std::string>(&item.value); }

// The joined chunks of a text field whose count item is at `at`; the next
// key's index comes back in `next`.
std::optional<std::string> decodeText(const std::vector<engine::XdataValue>& items, std::size_t at,
                                      std::size_t& next) {
  // The count must be an int32 item of at least 1; its code was already checked by the caller.
  const auto* count = std::get_if<std::int32_t>(&items[at].value);
  if (count == nullptr || *count < 1) return std::nullopt;
  // In 64 bits a count near the largest 32-bit value cannot wrap the sum.
  const std::uint64_t first = at + 1;
  // Refuses a count that runs past the end, so the loop below never indexes out of range.
  if (first + static_cast<std::uint64_t>(*count) > items.size()) return std::nullopt;
  std::string text;
  for (std::size_t i = first; i < first + static_cast<std::size_t>(*count); ++i) {
    // Each chunk must hold a string; its code is not checked.
    const std::string* chunk = textOf(items[i]);
    if (chunk == nullptr) return std::nullopt;
    text += *chunk;
  }
  // With the count item at 3 and a count of 2, the chunks are items 4 and 5 and next is 6.
  next = first + static_cast<std::size_t>(*count);
  return text;
}

}  // namespace

// None both when the key is absent and when it holds text rather than a number.
std::optional<double> AppRecord::number(const std::string& key) const {
  const auto found = fields.find(key);
  if (found == fields.end()) return std::nullopt;
  const double* value = std::get_if<double>(&found->second);
  return value ? std::optional<double>(*value) : std::nullopt;
}

// A copy of the stored text; none when the key is missing or holds a number.
std::optional<std::string> AppRecord::text(const std::string& key) const {
  const auto found = fields.find(key);
  if (found == fields.end()) return std::nullopt;
  const std::string* value = std::get_if<std::string>(&found->second);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

// Fields are written in the order the map iterates, which is also the order decoding rebuilds them
// in.
std::vector<engine::XdataValue> encodeAppRecord(const AppRecord& record) {
  std::vector<engine::XdataValue> items;
  items.push_back({kTextCode, std::string(kKindPrefix) + record.kind});
  items.push_back({kVersionCode, record.version});
  for (const auto& [key, value] : record.fields) {
    items.push_back({kTextCode, key});
    if (const double* real = std::get_if<double>(&value)) {
      items.push_back({kRealCode, *real});
    } else {
      encodeText(items, std::get<std::string>(value));
    }
  }
  return items;
}

std::optional<AppRecord> decodeAppRecord(const std::vector<engine::XdataValue>& items) {
  const std::size_t n = items.size();
  // Fewer than two items cannot hold the prefixed kind and the version.
  if (n < 2) return std::nullopt;
  const std::string* head = textOf(items[0]);
  if (head == nullptr || !head->starts_with(kKindPrefix)) return std::nullopt;
  // The version is taken from any int32 value in second place, whatever its code.
  const auto* version = std::get_if<std::int32_t>(&items[1].value);
  if (version == nullptr) return std::nullopt;
  AppRecord record{head->substr(kKindPrefix.size()), *version, {}};
  // A single item left after the last field is ignored.
  for (std::size_t k = 2; k + 1 < n;) {
    const std::string* key = textOf(items[k]);
    // A key must be a text item with the text code; anything else ends decoding with none.
    if (items[k].code != kTextCode || key == nullptr) return std::nullopt;
    // A count code after the key selects a chunked text value; any other code must carry a real.
    if (items[k + 1].code == kCountCode) {
      std::size_t next = 0;
      auto text = decodeText(items, k + 1, next);
      if (!text) return std::nullopt;
      // A key seen twice keeps its last value.
      record.fields[*key] = std::move(*text);
      k = next;
    } else {
      const double* real = std::get_if<double>(&items[k + 1].value);
      if (real == nullptr) return std::nullopt;
      record.fields[*key] = *real;
      k += 2;
    }
  }
  return record;
}

// None when the entity has no items under kAppName or they fail to decode.
std::optional<AppRecord> appRecordOf(const engine::Entity& entity) {
  const auto* items = entity.xdata(kAppName);
  return items ? decodeAppRecord(*items) : std::nullopt;
}

void writeAppRecord(engine::Drawing& drawing, engine::Entity& entity, const AppRecord& record) {
  // The app name is added to the drawing's appIds before the items are attached under it.
  drawing.appIds.insert(kAppName);
  entity.setXdata(kAppName, encodeAppRecord(record));
}

}  // namespace torv::kest::drawing::detail
