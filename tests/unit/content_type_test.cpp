/*
 * Checks three functions. sniff_content_type names a type from signature bytes near the start of a
 * body. content_type_for_extension maps a path's extension and falls back to text/html.
 * content_type chooses between the two. Sniffing returns nothing when no signature matches, and
 * that is when the extension decides.
 */
#include "assets/content_type.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zel::assets {
namespace {

using namespace std::string_literals;

struct SniffCase {
  std::string bytes;
  std::optional<std::string_view> type;
};

TEST(SniffContentType, RecognisesSignaturesAtTheirOffsets) {
  // Container formats are recognised by a tag at a fixed offset inside them. So the same RIFF
  // header yields webp or wav, and the ftyp brand tells mp4 from avif. HTML is recognised after a
  // byte order mark and leading whitespace, and from tag openers such as <p or a comment.
  const SniffCase cases[] = {
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "image/png"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
      {"GIF89a\x01\0"s, "image/gif"},
      {"GIF87a"s, "image/gif"},
      {"RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
      {"RIFF\x24\0\0\0WAVEfmt "s, "audio/wav"},
      {"\0\0\x01\0\x01\0\x10\x10"s, "image/vnd.microsoft.icon"},
      {"\0\0\0\x20" "ftypisom\0\0\x02\0"s, "video/mp4"},
      {"\0\0\0\x1C" "ftypavif"s, "image/avif"},
      {"%PDF-1.7"s, "application/pdf"},
      {"\0asm\x01\0\0\0"s, "application/wasm"},
      {"wOF2"s, "font/woff2"},
      {"<!DOCTYPE html><html>"s, "text/html"},
      {"\xEF\xBB\xBF\n  <html lang=\"en\">"s, "text/html"},
      {"<p>x"s, "text/html"},
      {"<!-- note -->"s, "text/html"},
      // Near misses: WEBP outside a RIFF container, a tag name run on, a truncated signature.
      {"XXXX\x24\0\0\0WEBP"s, std::nullopt},
      {"<pre>"s, std::nullopt},
      {"<html"s, std::nullopt},
      {"\x89PNG"s, std::nullopt},
      {"\0\0\0\x20" "ftyp"s, std::nullopt},
      {"console.log(1)"s, std::nullopt},
      {""s, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(sniff_content_type(c.bytes), c.type);
  }
}

TEST(ContentTypeForExtension, MapsKnownExtensionsAndDefaultsToHtml) {
  // "a.tar.gz", "readme" and the empty path fall back to text/html, like any unknown or missing
  // extension. Several stylesheet languages all map to text/css.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a.bin", "application/octet-stream"}, {"a.css", "text/css"},         {"a.less", "text/css"},
      {"a.sass", "text/css"},                {"a.styl", "text/css"},        {"a.csv", "text/csv"},
      {"a.html", "text/html"},               {"a.ico", "image/vnd.microsoft.icon"},
      {"static/js/main.js", "text/javascript"}, {"a.mjs", "text/javascript"}, {"a.json", "application/json"},
      {"a.jsonld", "application/ld+json"},   {"a.rtf", "application/rtf"},  {"a.svg", "image/svg+xml"},
      {"a.mp4", "video/mp4"},                {"a.png", "text/html"},        {"a.tar.gz", "text/html"},
      {"readme", "text/html"},               {"", "text/html"},
      // Without a dot the whole path is looked up, so a bare "js" counts as a script.
      {"js", "text/javascript"},             {"json", "application/json"},
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(content_type_for_extension(path), type);
  }
}

TEST(ContentType, SignatureWinsOverExtensionExceptForSvg) {
  const std::string png = "\x89PNG\r\n\x1A\n"s;
  const std::string page = "<html><body>";
  // A recognised signature wins even against a contradicting extension: PNG bytes named .ico are
  // image/png, and HTML under a .js name is text/html. Only a .svg name overrides the bytes. CSS
  // text has no signature, so its extension decides.
  EXPECT_EQ(content_type(png, "favicon.ico"), "image/png");
  EXPECT_EQ(content_type(page, "static/js/missing.js"), "text/html");
  EXPECT_EQ(content_type(page, "logo.svg"), "image/svg+xml");
  EXPECT_EQ(content_type(png, "logo.svg"), "image/svg+xml");
  EXPECT_EQ(content_type("body { margin: 0 }", "main.css"), "text/css");
}

}  // namespace
}  // namespace zel::assets
