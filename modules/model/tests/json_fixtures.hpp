#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace torv::kest::model::testing {

using Json = nlohmann::ordered_json;

// JSON text as the design file reads it; a test's own text must parse.
inline Json parsed(const std::string& text) {
  Json value = Json::parse(text, nullptr, false, false);
  EXPECT_FALSE(value.is_discarded()) << text;
  return value;
}

// Compact, as the bytes a hash would see.
inline std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::strict); }

// The text with single quotes for double ones, so that tables stay readable.
inline std::string dq(std::string text) {
  for (char& c : text)
    if (c == '\'') c = '"';
  return text;
}

}  // namespace torv::kest::model::testing
