/*
 * Answers app-origin requests from the embedded asset table. request_path reduces the URL to a
 * relative, decoded path. find_document tries that path with a few suffixes and then the entry
 * document. serve_app_request builds the reply, taking the content type from both the bytes and
 * the path, and sends an Access-Control-Allow-Origin header naming the app origin on found and
 * missing replies alike.
 */
#include "assets/app_origin.hpp"

#include <algorithm>
#include <array>

#include "assets/content_type.hpp"
#include "assets/url.hpp"

namespace zel::assets {
namespace {

// The request path without origin, query, fragment and trailing "/", decoded; "index.html" when empty.
std::string request_path(std::string_view url, std::string_view app_origin) {
  std::string_view path = strip_query(url);
  if (path.starts_with(app_origin)) path.remove_prefix(app_origin.size());
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  // A bare `/` is emptied by the trailing-slash step, so the site root lands here.
  if (decoded.empty()) return "index.html";
  return decoded.substr(1);
}

std::string as_key(std::string text) {
  // Backslashes become forward slashes so that `a\b` looks up the same key as `a/b`.
  std::ranges::replace(text, '\\', '/');
  return text;
}


std::optional<std::string> find_document(const AssetTable& table, const std::string& path) {
  // For `docs` the keys tried in order are `/docs`, `/docs.html`, `/docs/index.html` and then
  // `/index.html`. A key that exists but fails to decompress falls through to the next one.
  const std::array candidates{as_key("/" + path), as_key("/" + path + ".html"), as_key("/" + path + "/index.html"),
                              std::string("/index.html")};
  for (const auto& key : candidates) {
    const Asset* asset = table.find(key);
    if (!asset) continue;
    if (auto bytes = decompress(*asset)) return bytes;
  }
  return std::nullopt;
}

}  // namespace

platform::Response serve_app_request(const AssetTable& table, std::string_view url, std::string_view app_origin) {
  const std::string path = request_path(url, app_origin);
  auto bytes = find_document(table, path);
  if (!bytes) {
    return {.status = 404, .headers = {{"Access-Control-Allow-Origin", std::string(app_origin)}}, .body = {}};
  }
  return {.status = 200,
          .headers = {{"Content-Type", content_type(*bytes, path)},
                      {"Access-Control-Allow-Origin", std::string(app_origin)}},
          .body = std::move(*bytes)};
}

}  // namespace zel::assets
