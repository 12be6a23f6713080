#include "datafiles/data_origin.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "assets/content_type.hpp"
#include "assets/url.hpp"
#include "datafiles/byte_range.hpp"

namespace zel::datafiles {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t sniff_length = 8192;

std::string requested_path(std::string_view url, std::string_view data_origin) {
  std::string_view rest = assets::strip_query(url);
  if (rest.starts_with(data_origin)) rest.remove_prefix(data_origin.size());
  if (rest.starts_with('/')) rest.remove_prefix(1);
  return assets::percent_decode(rest);
}

// A regular file opened for reading; reads go straight into the response buffer.
class OpenFile {
 public:
  explicit OpenFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) close();
    size_ = fd_ >= 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }

  std::optional<std::string> read(std::uint64_t start, std::uint64_t length) const {
    std::string bytes;
    bool complete = false;
    bytes.resize_and_overwrite(length, [&](char* out, std::size_t) {
      std::size_t done = 0;
      while (done < length) {
        const ssize_t count = ::pread(fd_, out + done, length - done, static_cast<off_t>(start + done));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        done += static_cast<std::size_t>(count);
      }
      complete = done == length;
      return done;
    });
    if (!complete) return std::nullopt;
    return bytes;
  }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_;
  std::uint64_t size_ = 0;
};

platform::Response status_only(int status, std::string_view app_origin) {
  return {.status = status, .headers = {{"Access-Control-Allow-Origin", std::string(app_origin)}}, .body = {}};
}

platform::Response serve_whole(const fs::path& path, const std::string& shown_path, std::string_view app_origin) {
  const OpenFile file(path);
  auto bytes = file ? file.read(0, file.size()) : std::nullopt;
  if (!bytes) return status_only(404, app_origin);
  auto response = status_only(200, app_origin);
  response.headers.emplace_back("Content-Type", assets::content_type(*bytes, shown_path));
  response.body = std::move(*bytes);
  return response;
}

ByteRange capped(ByteRange range, std::uint64_t size) {
  if (range.length > size / 3) range.length = std::min(size - range.start, max_range_length);
  return range;
}

platform::Response serve_range(const fs::path& path, const std::string& shown_path, std::string_view header,
                               std::string_view app_origin) {
  const OpenFile file(path);
  if (!file) return status_only(404, app_origin);
  const std::uint64_t size = file.size();

  std::string value(header);
  if (value.ends_with("-*")) value.pop_back();
  const auto ranges = parse_byte_ranges(value, size);
  if (!ranges) return status_only(400, app_origin);
  if (ranges->empty()) return status_only(200, app_origin);

  const ByteRange range = capped(ranges->front(), size);
  auto response = status_only(206, app_origin);
  response.headers.insert(response.headers.end(),
                          {{"Connection", "Keep-Alive"},
                           {"Accept-Ranges", "bytes"},
                           {"Content-Length", std::to_string(range.length)},
                           {"Content-Range", "bytes " + std::to_string(range.start) + "-" +
                                                 std::to_string(range.start + range.length - 1) + "/" +
                                                 std::to_string(size)}});
  auto bytes = file.read(range.start, range.length);
  if (!bytes) return status_only(422, app_origin);
  auto head = range.start == 0 ? std::optional<std::string>(bytes->substr(0, sniff_length))
                               : file.read(0, std::min<std::uint64_t>(size, sniff_length));
  if (!head) return status_only(422, app_origin);
  response.headers.emplace_back("Content-Type", assets::content_type(*head, shown_path));
  response.body = std::move(*bytes);
  return response;
}

}  // namespace

platform::Response serve_data_file(const files::PathScope& scope, const platform::Request& request,
                                   std::string_view data_origin, std::string_view app_origin) {
  const std::string shown_path = requested_path(request.url, data_origin);
  const auto path = scope.check(shown_path);
  if (!path) return {.status = 403, .headers = {}, .body = {}};
  if (const auto range = request.header("range")) return serve_range(*path, shown_path, *range, app_origin);
  return serve_whole(*path, shown_path, app_origin);
}

}  // namespace zel::datafiles
