/*
 * Tests serve_data_file, which answers a GET on the data origin by decoding an absolute path from
 * the URL and checking it against a PathScope. It returns the file, or the first range asked for,
 * as a FileSpan body with its type and a CORS header for the app origin. Paths outside the scope
 * or carrying a NUL get a bare 403, missing or non-regular files a 404, and unusable ranges a 400.
 * The fixture builds the scope over a fresh folder; tests add files with add_file and request them
 * through get, which percent-encodes the path.
 */
#include "datafiles/data_origin.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "response_body.hpp"
#include "temp_folder.hpp"

namespace zel::datafiles {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::body_of;

// Requests go to the data origin, and replies must allow only the app origin.
constexpr std::string_view data_origin = "zel-data://localhost";
constexpr std::string_view app_origin = "zel://localhost";
// The s suffix keeps the embedded NUL bytes, which a plain C string would cut off.
const std::string png_head = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;

// What the page does: encodeURIComponent of the absolute path.
std::string encode(std::string_view path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char escape[4];
      // Four bytes hold the percent sign, two hex digits and the terminating NUL that snprintf
      // writes.
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

std::string with_backslashes(const fs::path& path) {
  // Builds the backslash spelling of a path, which the server must read the same way as slashes.
  std::string text = path.string();
  std::ranges::replace(text, '/', '\\');
  return text;
}

std::string patterned_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // The i / 251 term shifts the pattern once every 251 bytes. Bytes 256 apart therefore differ,
  // unlike with a plain i * 7 pattern, so a body taken from the wrong offset shows up.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

class DataOrigin : public ::testing::Test {
 protected:
  platform::Response get_url(std::string url, std::optional<std::string> range = std::nullopt) const {
    // A Range header is the only header ever added to the request.
    platform::Request request{.url = std::move(url), .method = "GET", .headers = {}};
    if (range) request.headers.emplace_back("Range", *range);
    return serve_data_file(scope_, request, data_origin, app_origin);
  }

  platform::Response get(const fs::path& path, std::optional<std::string> range = std::nullopt) const {
    return get_url(std::string(data_origin) + "/" + encode(path.string()), std::move(range));
  }

  fs::path add_file(std::string_view name, std::string_view bytes) const {
    const fs::path path = root_ / name;
    zel::testing::write_file(path, bytes);
    return path;
  }

  zel::testing::TempFolder temp_;
  // As in the bridge fixture, temp_ must be created first, and scope_ is built over root_ only
  // after the folder exists.
  fs::path root_ = [this] {
    fs::create_directory(temp_ / "app");
    return temp_ / "app";
  }();
  files::PathScope scope_{root_};
};

// A refusal carries no headers at all, not even Access-Control-Allow-Origin, and no body.
void expect_refused(platform::Response response) {
  EXPECT_EQ(response.status, 403);
  EXPECT_TRUE(response.headers.empty());
  EXPECT_EQ(body_of(response), "");
}

TEST_F(DataOrigin, ServesAWholeFileWithItsType) {
  const fs::path json_file = add_file("settings.json", R"({"volume":3})");
  const fs::path png_file = add_file("image.png", png_head + "pixels");

  const std::string prefix = std::string(data_origin) + "/";
  for (const auto& url : {prefix + encode(json_file.string()), prefix + encode(json_file.string()) + "?t=1#x",
                          prefix + encode(with_backslashes(json_file))}) {
    SCOPED_TRACE(url);
    auto response = get_url(url);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(body_of(response), R"({"volume":3})");
    EXPECT_EQ(response.header("Content-Type"), "application/json");
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), app_origin);
  }
  // The PNG signature at the start of the file gives image/png.
  EXPECT_EQ(get(png_file).header("Content-Type"), "image/png");
}

TEST_F(DataOrigin, AnswersNotFoundForMissingFilesAndFolders) {
  fs::create_directory(root_ / "videos");
  ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);  // opening must not wait for a writer
  // A folder, a path through missing folders and a FIFO all count as not found, with or without a
  // range. Unlike a refusal, these answers carry the CORS header.
  for (const auto& path : {root_ / "missing.mp4", root_ / "videos", root_ / "no" / "such" / "file", root_ / "pipe"}) {
    for (const auto& range : {std::optional<std::string>(), std::optional<std::string>("bytes=0-")}) {
      SCOPED_TRACE(path.string() + " " + range.value_or("no range"));
      auto response = get(path, range);
      EXPECT_EQ(response.status, 404);
      EXPECT_EQ(response.header("Access-Control-Allow-Origin"), app_origin);
    }
  }
}

TEST_F(DataOrigin, RefusesPathsOutsideTheScopeWithABareAnswer) {
  // app-evil begins with the same text as root_'s name, so comparing path strings by prefix would
  // wrongly count it as inside.
  fs::create_directory(temp_ / "app-evil");
  zel::testing::write_file(temp_ / "app-evil" / "secret.txt", "secret");
  zel::testing::write_file(temp_ / "outside.txt", "outside");
  fs::create_symlink(temp_ / "outside.txt", root_ / "link-out.txt");
  fs::create_directory_symlink(temp_ / "app-evil", root_ / "folder-out");
  add_file("inside.txt", "inside");

  // Links leading out, a .. step and a system file are all refused, both whole and with a range.
  // root_/sub/../inside.txt is refused too, even though its text names a file inside.
  for (const auto& path : {temp_ / "app-evil" / "secret.txt", temp_ / "outside.txt", root_ / "link-out.txt",
                           root_ / "folder-out" / "secret.txt", root_ / ".." / "outside.txt",
                           root_ / "sub" / ".." / "inside.txt", fs::path("/etc/passwd")}) {
    SCOPED_TRACE(path);
    expect_refused(get(path));
    expect_refused(get(path, "bytes=0-"));
  }
  SCOPED_TRACE("relative path");
  // A path that is not absolute is refused rather than resolved against any folder.
  expect_refused(get_url(std::string(data_origin) + "/" + encode("inside.txt")));
}

TEST_F(DataOrigin, FollowsLinksThatStayInside) {
  add_file("inside.txt", "inside");
  // An absolute and a relative link inside, and a link from outside to the whole root, are
  // followed because their targets resolve inside the scope.
  fs::create_symlink(root_ / "inside.txt", root_ / "absolute-alias.txt");
  fs::create_symlink("inside.txt", root_ / "relative-alias.txt");
  fs::create_directory_symlink(root_, temp_ / "root-alias");
  for (const auto& path : {root_ / "absolute-alias.txt", root_ / "relative-alias.txt", temp_ / "root-alias" / "inside.txt"}) {
    SCOPED_TRACE(path);
    auto response = get(path);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(body_of(response), "inside");
  }
}

struct RangeCase {
  std::string header;
  std::uint64_t start;
  std::uint64_t length;
};

TEST_F(DataOrigin, AnswersTheFirstRangeCappedForLargeRequests) {
  constexpr std::uint64_t size = 3000000;
  const std::string bytes = patterned_bytes(size);
  const fs::path file = add_file("movie.mp4", bytes);
  // A third of the 3000000-byte file is 1000000. 0-999999 is served as asked, but 0-1000000 is one
  // byte longer than a third, so it is treated as open-ended and capped at 409600 bytes. Open ends
  // and suffixes longer than a third are capped the same way. Ends past the file are cut, so
  // 2800000- gives the last 200000 bytes. A trailing * acts as an open end, and of two ranges only
  // the first is answered.
  const RangeCase cases[] = {
      {"bytes=0-", 0, 409600},
      {"bytes=0-99", 0, 100},
      {"bytes=-500", 2999500, 500},
      {"bytes=1000-1999, 5000-5999", 1000, 1000},
      {"bytes=0-999999", 0, 1000000},
      {"bytes=0-1000000", 0, 409600},
      {"bytes=1000000-*", 1000000, 409600},
      {"bytes=2800000-*", 2800000, 200000},
      {"bytes=2999000-9999999", 2999000, 1000},
      {"bytes=-2000000", 1000000, 409600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    auto response = get(file, c.header);
    EXPECT_EQ(response.status, 206);
    EXPECT_EQ(response.header("Content-Range"), "bytes " + std::to_string(c.start) + "-" +
                                                    std::to_string(c.start + c.length - 1) + "/3000000");
    EXPECT_EQ(response.header("Content-Length"), std::to_string(c.length));
    EXPECT_EQ(response.header("Accept-Ranges"), "bytes");
    EXPECT_EQ(response.header("Connection"), "Keep-Alive");
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), app_origin);
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing megabytes of bytes.
    EXPECT_TRUE(body_of(response) == bytes.substr(c.start, c.length)) << "body differs from the file's bytes";
  }
}

TEST_F(DataOrigin, ExtendsARangeOverAThirdOfASmallFileToItsEnd) {
  const std::string bytes = patterned_bytes(90);
  const fs::path file = add_file("small.bin", bytes);
  // A third of 90 bytes is 30. 10-49 asks for 40 bytes, more than a third, so it runs to the end
  // and returns 80 bytes. 10-39 asks for exactly 30 and is served as asked. An open range gives
  // the whole file, since 90 is below the cap.
  const RangeCase cases[] = {
      {"bytes=0-", 0, 90},
      {"bytes=10-49", 10, 80},
      {"bytes=10-39", 10, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    auto response = get(file, c.header);
    EXPECT_EQ(response.status, 206);
    EXPECT_EQ(response.header("Content-Range"),
              "bytes " + std::to_string(c.start) + "-" + std::to_string(c.start + c.length - 1) + "/90");
    EXPECT_EQ(body_of(response), bytes.substr(c.start, c.length));
  }
}

TEST_F(DataOrigin, TypesARangeByTheHeadOfTheFile) {
  // Every range is typed by the file's first bytes, not by the range's own bytes. So a later range
  // of a PNG is image/png, and a CSV that holds a PNG signature past its start is still text/csv.
  const fs::path png = add_file("image.png", png_head + patterned_bytes(20000));
  const fs::path csv = add_file("table.csv", "a,b\n1,2\n" + png_head);
  EXPECT_EQ(get(png, "bytes=100-199").header("Content-Type"), "image/png");
  EXPECT_EQ(get(png, "bytes=10000-").header("Content-Type"), "image/png");
  EXPECT_EQ(get(png, "bytes=0-99").header("Content-Type"), "image/png");
  EXPECT_EQ(get(csv, "bytes=8-").header("Content-Type"), "text/csv");
}

TEST_F(DataOrigin, RejectsRangesItCannotAnswer) {
  const fs::path file = add_file("small.bin", patterned_bytes(90));
  const fs::path empty = add_file("empty.bin", "");
  // Bad syntax and ranges wholly past the end both give 400 here, even though parse_byte_ranges
  // tells them apart. An empty file can satisfy no range.
  const std::pair<fs::path, std::string> cases[] = {
      {file, "bytes=abc"}, {file, "items=0-1"}, {file, "bytes=5-2"},
      {file, "bytes=90-"}, {empty, "bytes=0-"}, {empty, "bytes=-500"},
  };
  for (const auto& [path, header] : cases) {
    SCOPED_TRACE(path.filename().string() + " " + header);
    auto response = get(path, header);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(body_of(response), "");
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), app_origin);
  }
}

// "bytes=" parses to an empty set, which is answered as 200 with no bytes rather than as an error
// or as the whole file.
TEST_F(DataOrigin, AnswersAnEmptyRangeSetWithNoBytes) {
  const fs::path file = add_file("small.bin", patterned_bytes(90));
  auto response = get(file, "bytes=");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(body_of(response), "");
  EXPECT_EQ(response.header("Access-Control-Allow-Origin"), app_origin);
}

TEST_F(DataOrigin, ServesEverySpellingOfAPathInsideAndRefusesNulBytes) {
  add_file("small.txt", "small");
  fs::create_directory(root_ / "sub");
  add_file("sub/deep.txt", "deep");
  const std::string root = root_.string();
  const std::string prefix = std::string(data_origin) + "/";
  // Extra and doubled slashes, ./ steps, %2F in either case, an unencoded path and backslashes all
  // name the same files. A %00 anywhere, whether at the start, in the middle or at the end, is
  // refused outright.
  const std::pair<std::string, int> cases[] = {
      {prefix + encode("/" + root + "/small.txt"), 200},
      {prefix + encode(root + "//sub///deep.txt"), 200},
      {prefix + encode(root + "/./sub/./deep.txt"), 200},
      {prefix + "%2F" + encode(root + "/sub").substr(3) + "%2fdeep.txt", 200},
      {prefix + "/" + root + "/small.txt", 200},
      {prefix + encode(with_backslashes(root_) + "\\sub/deep.txt"), 200},
      {prefix + encode(root + "/small.txt") + "%00.html", 403},
      {prefix + encode(root + "/small.txt") + "%00", 403},
      {prefix + encode(root + "/sub") + "%00/deep.txt", 403},
      {prefix + "%00" + encode(root + "/small.txt"), 403},
  };
  for (const auto& [url, status] : cases) {
    SCOPED_TRACE(url);
    auto response = get_url(url);
    EXPECT_EQ(response.status, status);
    if (status == 403) {
      expect_refused(std::move(response));
    } else {
      EXPECT_NE(body_of(response), "");
    }
  }
}

// Swaps a file inside with a link to a file outside, over and over, while the file is requested
// under a spelling that does not start with the folder as written.
TEST_F(DataOrigin, NeverServesAFileOutsideWhileLinksAreSwapped) {
  zel::testing::write_file(temp_ / "outside.txt", "outside");
  const fs::path inside = add_file("doc.txt", "inside");
  const fs::path link = root_ / "swap";
  fs::create_symlink(temp_ / "outside.txt", link);
  std::atomic<bool> done = false;
  // RENAME_EXCHANGE swaps the two names in one step, so at any moment doc.txt is either the real
  // file or the link leading outward. Paths are checked and opened while this runs, so any gap
  // between the check and the open would show up as the outside body.
  std::jthread swapper([&] {
    while (!done) ::renameat2(AT_FDCWD, inside.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
  });
  // The extra leading slash gives the spelling the comment above describes, one that does not
  // start with root_ as written.
  const std::string url = std::string(data_origin) + "/" + encode("/" + inside.string());
  int escapes = 0, served = 0;
  for (int attempt = 0; attempt < 3000; ++attempt) {
    auto response = get_url(url, attempt % 2 ? std::optional<std::string>("bytes=0-") : std::nullopt);
    // Misses and refusals are expected while the link is in place, so only bodies that were
    // actually served are checked.
    if (response.status >= 300) continue;
    ++served;
    if (body_of(response) == "outside") ++escapes;
  }
  done = true;
  // At least one success shows that the swapping did not simply make every request fail.
  EXPECT_EQ(escapes, 0);
  EXPECT_GT(served, 0);
}

// A body is a span of the open file, so its size costs no memory and the file is read only as the
// page takes it.
TEST_F(DataOrigin, ServesHugeFilesAsSpansOfTheFile) {
  // That is 64 GiB, and resize_file extends the empty file to that size with zero bytes.
  constexpr std::uint64_t size = 64ull << 30;
  const fs::path file = add_file("huge.bin", "");
  fs::resize_file(file, size);
  const std::pair<std::optional<std::string>, std::pair<std::uint64_t, std::uint64_t>> cases[] = {
      {std::nullopt, {0, size}},
      {"bytes=0-21474836479", {0, 20ull << 30}},
      {"bytes=32212254720-", {30ull << 30, max_range_length}},
  };
  for (const auto& [range, expected] : cases) {
    SCOPED_TRACE(range.value_or("no range"));
    auto response = get(file, range);
    EXPECT_EQ(response.status, range ? 206 : 200);
    EXPECT_EQ(response.body_length(), expected.second);
    if (range) {
      EXPECT_EQ(response.header("Content-Length"), std::to_string(expected.second));
    }
    auto* span = std::get_if<platform::FileSpan>(&response.body);
    ASSERT_NE(span, nullptr);
    std::array<char, 4096> buffer{};
    buffer.fill('x');
    // Filling the buffer with 'x' first shows that the zeros really came from reading the span.
    EXPECT_EQ(span->read(buffer), buffer.size());
    EXPECT_EQ(std::string_view(buffer.data(), buffer.size()), std::string(buffer.size(), '\0'));
  }
}

TEST(FileSpan, ReadsItsBytesThenEndsAndFailsWhenTheFileIsShorter) {
  zel::testing::TempFolder temp;
  zel::testing::write_file(temp / "f", "0123456789");
  const auto open = [&] { return ::open((temp / "f").c_str(), O_RDONLY | O_CLOEXEC); };
  std::array<char, 4> buffer{};
  // The span covers six bytes from offset 3, read in chunks of at most four: 4 bytes, then 2, then
  // 0 at the end.
  platform::FileSpan span(open(), 3, 6);
  std::string seen;
  // read returns an expected count, so the loop stops on an error as well as on zero.
  for (auto count = span.read(buffer); count && *count > 0; count = span.read(buffer)) seen.append(buffer.data(), *count);
  EXPECT_EQ(seen, "345678");
  EXPECT_EQ(span.read(buffer), 0u);

  platform::FileSpan past_the_end(open(), 8, 5);
  // Five bytes from offset 8 of a ten-byte file: the two that exist are returned, then the
  // shortfall is reported as ENODATA instead of 0. This tells a file shorter than promised apart
  // from a finished span.
  EXPECT_EQ(past_the_end.read(buffer), 2u);
  EXPECT_EQ(past_the_end.read(buffer), std::unexpected(ENODATA));
}

}  // namespace
}  // namespace zel::datafiles
