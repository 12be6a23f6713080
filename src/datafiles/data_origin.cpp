/*
 * Answers page requests for files of the data folder, whole or as a single byte range.
 * serve_data_file turns the URL into a path, opens it through DataFile::open and maps refusal to
 * 403 and absence to 404; serve_file picks the range or whole-file answer by whether a Range
 * header is present. Both sniff the content type from the file's first bytes before its descriptor
 * moves into the response body. Every answer except the 403 carries the allowed-origin header when
 * an origin is given.
 */
#include "datafiles/data_origin.hpp"

#include <optional>

#include "assets/content_type.hpp"
#include "assets/url.hpp"
#include "datafiles/byte_range.hpp"
#include "datafiles/data_file.hpp"

namespace zel::datafiles {
namespace {

// At most this many leading bytes are read to guess the content type.
constexpr std::size_t sniff_length = 8192;

// The origin prefix and one '/' are removed before percent-decoding, so what gets decoded is the
// absolute path the URL carries after its origin.
std::string requested_path(std::string_view url, std::string_view data_origin) {
  std::string_view rest = assets::strip_query(url);
  if (rest.starts_with(data_origin)) rest.remove_prefix(data_origin.size());
  if (rest.starts_with('/')) rest.remove_prefix(1);
  return assets::percent_decode(rest);
}

platform::Response status_only(int status, std::string_view app_origin) {
  // With no app origin, no cross-origin header is sent at all.
  if (app_origin.empty()) return {.status = status, .headers = {}, .body = {}};
  return {.status = status, .headers = {{"Access-Control-Allow-Origin", std::string(app_origin)}}, .body = {}};
}

// The body streams from the file as the page reads it; the type comes from its first bytes.
platform::Response serve_whole(DataFile file, const std::string& shown_path, std::string_view app_origin) {
  // A file whose first bytes cannot be read is answered as missing.
  const auto head = file.head(sniff_length);
  if (!head) return status_only(404, app_origin);
  auto response = status_only(200, app_origin);
  response.headers.emplace_back("Content-Type", assets::content_type(*head, shown_path));
  const std::uint64_t size = file.size();
  response.body = std::move(file).into_span(0, size);
  return response;
}

ByteRange capped(ByteRange range, std::uint64_t size) {
  // A range longer than a third of the file is cut to max_range_length bytes, or to the bytes left
  // after start if fewer: on a 3,000,000-byte file, "0-" becomes start 0 length 409600.
  if (range.length > size / 3) range.length = std::min(size - range.start, max_range_length);
  return range;
}

platform::Response serve_range(DataFile file, const std::string& shown_path, std::string_view header,
                               std::string_view app_origin) {
  const std::uint64_t size = file.size();

  std::string value(header);
  // Only the '*' of a trailing "-*" goes, so "bytes=100-*" reads as the open-ended "bytes=100-".
  if (value.ends_with("-*")) value.pop_back();
  const auto ranges = parse_byte_ranges(value, size);
  // Malformed and wholly unsatisfiable values both answer 400 here.
  if (!ranges) return status_only(400, app_origin);
  // An empty range set answers 200 with no body, not the whole file.
  if (ranges->empty()) return status_only(200, app_origin);

  // Only the first range of a set is served, even when several were asked for.
  const ByteRange range = capped(ranges->front(), size);
  // Sniffs only the range's own bytes when it starts at 0, never more than it asks; for any other
  // start, the file's first 8192 bytes decide the type.
  const auto head = file.head(range.start == 0 ? std::min<std::uint64_t>(range.length, sniff_length) : sniff_length);
  // An unreadable head answers 422 here, unlike the 404 of the whole-file answer.
  if (!head) return status_only(422, app_origin);
  auto response = status_only(206, app_origin);
  // The Content-Range end is inclusive: start 700 length 300 of 1000 bytes gives "bytes
  // 700-999/1000".
  response.headers.insert(response.headers.end(),
                          {{"Connection", "Keep-Alive"},
                           {"Accept-Ranges", "bytes"},
                           {"Content-Length", std::to_string(range.length)},
                           {"Content-Range", "bytes " + std::to_string(range.start) + "-" +
                                                 std::to_string(range.start + range.length - 1) + "/" +
                                                 std::to_string(size)},
                           {"Content-Type", assets::content_type(*head, shown_path)}});
  response.body = std::move(file).into_span(range.start, range.length);
  return response;
}

}  // namespace

platform::Response serve_data_file(const files::PathScope& scope, const platform::Request& request,
                                   std::string_view data_origin, std::string_view app_origin) {
  const std::string shown_path = requested_path(request.url, data_origin);
  auto file = DataFile::open(scope, shown_path);
  // A refused path gets a bare 403, without the allowed-origin header that every other answer here
  // carries.
  if (!file && file.error() == OpenError::refused) return {.status = 403, .headers = {}, .body = {}};
  if (!file) return status_only(404, app_origin);
  return serve_file(std::move(*file), shown_path, request, app_origin);
}

platform::Response serve_file(DataFile file, const std::string& shown_path, const platform::Request& request,
                              std::string_view allowed_origin) {
  // Any Range header present, even one with an empty value, takes the range path, where an empty
  // value ends as a 200 with no body.
  if (const auto range = request.header("range")) return serve_range(std::move(file), shown_path, *range, allowed_origin);
  return serve_whole(std::move(file), shown_path, allowed_origin);
}

}  // namespace zel::datafiles
