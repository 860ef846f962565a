/*
 * Tests the Base64 encoder and the render_image tool. Two local helpers, a small decoder and a
 * big-endian reader, turn the image item back into PNG bytes so the picture's size can be read
 * from its header. The render tests cover the default picture and saving beside the picture, both
 * when the save fails and when it works. They also cover refusals that repeat the picture
 * service's own messages, and a wrongly typed argument reaching the server's catch-all error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "mcp_three_fixtures.hpp"
#include "torv/mcp/base64.hpp"
#include "torv/view/picture.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;
using testing::mcpRefusal;
using testing::McpTempFolder;
using testing::mcpThreeAddBox;
using testing::mcpThreeServerCall;

// Only for checking what the encoder wrote: no padding or alphabet errors expected.
std::string mcpThreeDecode(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    // Each character adds 6 bits to the accumulator, and padding ends the input.
    bits = bits << 6 | static_cast<std::uint32_t>(alphabet.find(c));
    count += 6;
    // Once 8 or more bits are waiting, one byte is emitted and the rest are kept. For example,
    // characters worth 25 and then 32 give bits 1632 with count 12, so 1632 >> 4 = 102 is emitted
    // and 4 bits wait. Higher bits left in bits are never read again.
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return bytes;
}

std::uint32_t mcpThreeBigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t n = 0;
  // Reads the four bytes starting at at, most significant first, so the caller must supply at
  // least at+4 bytes.
  for (std::size_t i = at; i < at + 4; ++i) n = n << 8 | static_cast<unsigned char>(bytes[i]);
  return n;
}

TEST(McpThreeBase64, EncodesTheStandardAlphabetWithPadding) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
      {std::string("\0\0", 2), "AAA="},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64Encode(bytes), text);
  // 3000 bytes make 1000 groups of three, which gives 4000 characters, no padding and a single
  // line.
  const std::string long57(3000, '\x7F');
  EXPECT_EQ(base64Encode(long57).find('\n'), std::string::npos);
  EXPECT_EQ(base64Encode(long57).size(), 4000u);
}

TEST(McpThreeRenderImage, WithoutArgumentsItIsOneImageItemOfA1200By800Png) {
  McpSession session(nullptr);
  mcpThreeAddBox(*session.design);
  const Json result = callTool(session, "render_image", Json::object());
  EXPECT_FALSE(result.contains("isError"));
  ASSERT_EQ(result.at("content").size(), 1u);
  const Json& item = result.at("content").at(0);
  EXPECT_EQ(item.at("type"), "image");
  EXPECT_EQ(item.at("mimeType"), "image/png");
  const std::string png = mcpThreeDecode(item.at("data"));
  // A PNG starts with an 8-byte signature, then the chunk length and the type IHDR, then the width
  // at offset 16 and the height at offset 20, both big-endian; reading them needs more than 24
  // bytes.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(mcpThreeBigEndian(png, 16), 1200u);
  EXPECT_EQ(mcpThreeBigEndian(png, 20), 800u);
}

TEST(McpThreeRenderImage, ASaveThatFailsIsToldBesideThePictureAndOneThatWorksIsSaved) {
  McpTempFolder folder;
  McpSession session(nullptr);
  mcpThreeAddBox(*session.design);
  const std::string jpg = folder.file("a.jpg"), png = folder.file("a.png");
  // A transparent JPEG cannot be written. The tool still returns the picture, adds the reason as a
  // second text item and sets no isError.
  const Json refused =
      callTool(session, "render_image", Json{{"save_to", jpg}, {"transparent", true}, {"width", 64}, {"height", 64}});
  EXPECT_FALSE(refused.contains("isError"));
  ASSERT_EQ(refused.at("content").size(), 2u);
  EXPECT_EQ(refused.at("content").at(0).at("type"), "image");
  EXPECT_EQ(refused.at("content").at(1), textContent("A JPEG has no transparency: write the picture as a .png."));
  // The failed save leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(jpg));
  const Json saved = callTool(session, "render_image",
                              Json{{"save_to", png},
                                   {"view", "top"},
                                   {"style", "wireframe"},
                                   {"section", "xy@5"},
                                   {"analysis", "zebra"},
                                   {"width", 64},
                                   {"height", 48}});
  ASSERT_EQ(saved.at("content").size(), 2u);
  EXPECT_EQ(saved.at("content").at(1), textContent("Saved " + png));
  EXPECT_TRUE(std::filesystem::exists(png));
  // The saved call's picture is 48 high, so the view, style, section and analysis options left the
  // requested size in place.
  EXPECT_EQ(mcpThreeBigEndian(mcpThreeDecode(saved.at("content").at(0).at("data")), 20), 48u);
}

TEST(McpThreeRenderImage, RefusalsAreThePictureServicesOwnWords) {
  McpSession empty(nullptr);
  // Rendering an empty design already fails in the picture service, and the tool's refusal must be
  // that same message.
  const core::Result<render::RasterImage> nothing = view::renderImage(*empty.design, view::ImageOptions{});
  ASSERT_TRUE(core::isError(nothing));
  EXPECT_EQ(mcpRefusal(empty, "render_image"), core::errorOf(nothing).message);
  McpSession session(nullptr);
  mcpThreeAddBox(*session.design);
  EXPECT_EQ(mcpRefusal(session, "render_image", Json{{"style", "bogus"}}),
            "There is no visual style \"bogus\" (there are: shaded, shaded_edges, shaded_hidden_edges, wireframe, "
            "wireframe_hidden_dashed, hidden).");
  // 4294967360 is 2^32 + 64, and it is refused with the whole-number message.
  EXPECT_EQ(mcpRefusal(session, "render_image", Json{{"width", 4294967360}}), "\"width\" must be a whole number.");
  // The length 6 keeps the NUL character inside the path.
  EXPECT_EQ(
      mcpRefusal(session, "render_image", Json{{"width", 64}, {"height", 64}, {"save_to", std::string("a\0.png", 6)}}),
      "\"save_to\" cannot hold a NUL character.");
  // For section and analysis the test checks only that some refusal occurs.
  for (const char* name : {"section", "analysis"})
    EXPECT_FALSE(mcpRefusal(session, "render_image", Json{{name, "bogus"}}).empty()) << name;
}

TEST(McpThreeRenderImage, TransparentOfAnotherKindFailsThroughTheServer) {
  McpServer server(nullptr);
  // transparent must be a boolean. A string raises a JSON type error, which the server turns into
  // an isError result whose text carries the library's message.
  const Json result = mcpThreeServerCall(server, "render_image", Json{{"transparent", "yes"}});
  EXPECT_EQ(result.at("isError"), true);
  EXPECT_EQ(result.at("content").at(0).at("text"),
            "The server failed unexpectedly: [json.exception.type_error.302] type must be boolean, but is string");
}

}  // namespace
}  // namespace torv::kest::headless
