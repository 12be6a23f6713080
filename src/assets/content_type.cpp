/*
 * Picks a MIME type for a served file. Fixed signatures at fixed offsets are tried in table order,
 * then the ISO media `ftyp` header, then the HTML tag patterns. When none of these match, the file
 * extension decides, and unknown extensions count as HTML. content_type joins the two steps and
 * skips the byte checks for `.svg` paths.
 */
#include "assets/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace zel::assets {
namespace {

// One table row: `magic` must appear starting at byte `offset` of the file for `type` to apply.
struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

using namespace std::string_view_literals;

// Fixed byte patterns at fixed offsets. Order matters where one pattern refines another (RIFF).
constexpr std::array signatures{
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{8, "WEBP"sv, "image/webp"},
    Signature{8, "WAVE"sv, "audio/wav"},
    Signature{8, "AVI "sv, "video/x-msvideo"},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
    Signature{0, "II*\x00"sv, "image/tiff"},
    Signature{0, "MM\x00*"sv, "image/tiff"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "fLaC"sv, "audio/x-flac"},
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "PK\x03\x04"sv, "application/zip"},
    Signature{0, "\x1F\x8B"sv, "application/gzip"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "\x00" "asm"sv, "application/wasm"},
    Signature{0, "wOFF"sv, "font/woff"},
    Signature{0, "wOF2"sv, "font/woff2"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"},
    Signature{0, "OTTO"sv, "font/otf"},
    Signature{0, "<?xml"sv, "text/xml"},
    Signature{0, "#!"sv, "text/x-shellscript"},
};

bool has_at(std::string_view bytes, std::size_t offset, std::string_view magic) {
  // The size test comes first, so a file too short for the pattern just fails to match instead of
  // comparing a clipped substring.
  return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
}

bool is_riff_container(std::string_view bytes) { return has_at(bytes, 0, "RIFF"); }

std::optional<std::string_view> sniff_iso_media(std::string_view bytes) {
  // A match of `ftyp` at offset 4 already proves eight bytes exist. The size test makes sure the
  // four brand bytes at offsets 8 to 11 exist too. Any brand not listed below counts as MP4.
  if (!has_at(bytes, 4, "ftyp") || bytes.size() < 12) return std::nullopt;
  const std::string_view brand = bytes.substr(8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  if (brand == "heic" || brand == "heix" || brand == "mif1") return "image/heif";
  if (brand == "qt  ") return "video/quicktime";
  if (brand == "M4A ") return "audio/mp4";
  return "video/mp4";
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::ranges::equal(text.substr(0, prefix.size()), prefix, [](unsigned char a, unsigned char b) {
           // Only the text side is upper-cased, so every prefix must be written in upper case, as
           // all entries of `tags` are; `<html` then matches `<HTML`.
           return std::toupper(a) == b;
         });
}

// The HTML patterns of the WHATWG sniffing rules: a tag name followed by a space or ">".
bool looks_like_html(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // Leading whitespace is skipped before the tag test; input that is empty or all whitespace is
  // not HTML.
  const auto start = bytes.find_first_not_of("\t\n\f\r ");
  if (start == std::string_view::npos) return false;
  bytes.remove_prefix(start);
  constexpr std::array tags{"<!DOCTYPE HTML"sv, "<HTML"sv, "<HEAD"sv, "<SCRIPT"sv, "<IFRAME"sv, "<H1"sv,
                            "<DIV"sv, "<FONT"sv, "<TABLE"sv, "<A"sv, "<STYLE"sv, "<TITLE"sv,
                            "<B"sv, "<BODY"sv, "<BR"sv, "<P"sv, "<!--"sv};
  return std::ranges::any_of(tags, [&](std::string_view tag) {
    // A tag must be followed by a space or `>`. So `<BODY>` is not caught by `<B`, whose next byte
    // there is `O`, but it is caught by `<BODY`. A tag that ends the input never matches.
    return starts_with_ignoring_case(bytes, tag) && bytes.size() > tag.size() &&
           (bytes[tag.size()] == ' ' || bytes[tag.size()] == '>');
  });
}

std::string_view extension_of(std::string_view path) {
  const auto dot = path.rfind('.');
  // With no dot the whole path is returned and compared against the table, so `readme` finds no
  // entry and ends up as text/html.
  return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view bytes) {
  for (const auto& signature : signatures) {
    // Rows at offset 8 are tried only when the file begins with `RIFF`, so the same four bytes at
    // offset 8 in another format are ignored. The first matching row wins.
    if (signature.offset == 8 && !is_riff_container(bytes)) continue;
    if (has_at(bytes, signature.offset, signature.magic)) return signature.type;
  }
  if (auto media = sniff_iso_media(bytes)) return media;
  if (looks_like_html(bytes)) return "text/html";
  return std::nullopt;
}

std::string_view content_type_for_extension(std::string_view path) {
  const std::string_view extension = extension_of(path);
  struct Entry {
    std::string_view extension, type;
  };
  constexpr std::array table{
      Entry{"bin", "application/octet-stream"}, Entry{"css", "text/css"},   Entry{"less", "text/css"},
      Entry{"sass", "text/css"},                Entry{"styl", "text/css"},  Entry{"csv", "text/csv"},
      Entry{"html", "text/html"},               Entry{"ico", "image/vnd.microsoft.icon"},
      Entry{"js", "text/javascript"},           Entry{"mjs", "text/javascript"},
      Entry{"json", "application/json"},        Entry{"jsonld", "application/ld+json"},
      Entry{"rtf", "application/rtf"},          Entry{"svg", "image/svg+xml"},
      Entry{"mp4", "video/mp4"},
  };
  for (const auto& entry : table) {
    // Exact, case-sensitive match, so `CSS` finds no entry and falls back to text/html.
    if (entry.extension == extension) return entry.type;
  }
  return "text/html";
}

std::string content_type(std::string_view bytes, std::string_view path) {
  // SVG files often begin with `<?xml`, which the signature table would call text/xml. Skipping
  // the sniff lets the extension give image/svg+xml.
  if (!path.ends_with(".svg")) {
    if (auto sniffed = sniff_content_type(bytes)) return std::string(*sniffed);
  }
  return std::string(content_type_for_extension(path));
}

}  // namespace zel::assets
