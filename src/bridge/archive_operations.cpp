/*
 * Carries out the two archive operations. "unzip" unpacks a zip file from inside the path scope
 * into a target folder. "download" fetches an http or https URL into a file. Both read their
 * arguments, locate every path through the scope, and refuse the data folder itself as a
 * destination. Unzip unpacks through libarchive into a temporary sibling folder, then renames it
 * over the target. Download streams libcurl's body into files::replace_file. Byte budgets from
 * ArchiveLimits cap both, and the constructor runs libcurl's global setup once per process.
 */
#include "bridge/archive_operations.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>

#include "bridge/file_operations.hpp"
#include "files/file_writes.hpp"
#include "files/readable_file.hpp"
#include "files/temporary_files.hpp"

namespace zel::bridge {
namespace fs = std::filesystem;
namespace {

constexpr mode_t private_file = 0600;
// Counted in path components, so `a/b/c.txt` has depth 3; deeper entries are refused.
constexpr std::ptrdiff_t max_entry_depth = 32;
constexpr std::string_view unzip_failure = "failed to unzip";
constexpr std::string_view download_failure = "failed to download";

using Status = files::WriteStatus;
using files::system_failure;

std::unexpected<std::string> refusal(std::string reason) { return std::unexpected(std::move(reason)); }

std::string size_refusal(std::uint64_t limit) { return "larger than the limit of " + std::to_string(limit) + " bytes"; }

struct ArchiveFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveFree>;

std::string reader_error(archive* reader) {
  const char* text = archive_error_string(reader);
  // libarchive may have no message to give, so a generic text stands in.
  return text ? text : "damaged archive";
}

// Only plain files and folders whose names stay below the target are unpacked.
std::expected<fs::path, std::string> entry_path(archive_entry* entry) {
  const char* raw = archive_entry_pathname(entry);
  const std::string name = raw ? raw : "";
  const fs::path path(name);
  if (name.empty() || path.is_absolute()) return refusal("entry `" + name + "` is not a relative path");
  // Any `..` component is refused, even one that would stay inside, such as `a/../b`.
  if (std::ranges::find(path, "..") != path.end()) return refusal("entry `" + name + "` leaves the target folder");
  if (std::ranges::distance(path) > max_entry_depth) return refusal("entry `" + name + "` is nested too deep");
  if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) return refusal("entry `" + name + "` is a link");
  const auto type = archive_entry_filetype(entry);
  if (type != AE_IFREG && type != AE_IFDIR) return refusal("entry `" + name + "` is neither a file nor a folder");
  return path;
}

// The budget spans every entry of one archive and is passed by reference. A chunk is checked
// before it is written, so nothing past the limit reaches disk. With limit 100 and entries of 60
// and 50 bytes, the second entry's chunk of 50 exceeds the remaining 40 and is refused.
Status copy_entry_data(archive* reader, int fd, std::uint64_t& budget, std::uint64_t limit) {
  std::array<char, 65536> buffer;
  for (;;) {
    const la_ssize_t count = archive_read_data(reader, buffer.data(), buffer.size());
    if (count == 0) return {};
    if (count < 0) return refusal(reader_error(reader));
    const auto size = static_cast<std::size_t>(count);
    if (size > budget) return refusal("unpacked contents are " + size_refusal(limit));
    budget -= size;
    if (!files::write_all(fd, {buffer.data(), size})) return system_failure(errno);
  }
}

Status unpack_file(archive* reader, int folder, const fs::path& name, std::uint64_t& budget, std::uint64_t limit) {
  const files::Descriptor file(
      ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, private_file));
  if (!file) return system_failure(errno);
  Status status = copy_entry_data(reader, file.get(), budget, limit);
  // The sync runs only after a successful copy, and a failed sync turns success into failure.
  if (status && ::fsync(file.get()) != 0) status = system_failure(errno);
  return status;
}

// Everything is made below `folder` through descriptors that never follow a link.
Status unpack(archive* reader, int folder, std::uint64_t limit) {
  std::uint64_t budget = limit;
  archive_entry* entry = nullptr;
  int read = ARCHIVE_OK;
  while ((read = archive_read_next_header(reader, &entry)) != ARCHIVE_EOF) {
    // libarchive's failing codes sort below ARCHIVE_WARN, so warnings let unpacking go on.
    if (read < ARCHIVE_WARN) return refusal(reader_error(reader));
    const auto relative = entry_path(entry);
    if (!relative) return std::unexpected(relative.error());
    const bool is_folder = archive_entry_filetype(entry) == AE_IFDIR;
    // A file entry gets its parent folders made even when the archive lists no folder entries; for
    // `docs/a.txt`, `docs` is made first.
    const auto parent = files::make_private_folders(folder, is_folder ? *relative : relative->parent_path());
    if (!parent) return std::unexpected(parent.error());
    if (is_folder) continue;
    if (Status status = unpack_file(reader, parent->get(), relative->filename(), budget, limit); !status) return status;
  }
  return {};
}

Status unpack_archive(int archive_fd, int folder, std::uint64_t limit) {
  const ArchiveReader reader(archive_read_new());
  // A null reader from archive_read_new is reported as a memory shortage.
  if (!reader) return system_failure(ENOMEM);
  // The central directory at the end is the archive's own list of entries; reading it first also
  // refuses an archive that was cut short after its last entry.
  archive_read_support_format_zip_seekable(reader.get());
  if (archive_read_open_fd(reader.get(), archive_fd, 65536) != ARCHIVE_OK) return refusal(reader_error(reader.get()));
  return unpack(reader.get(), folder, limit);
}

// The old folder, if any, ends up under the temporary name, for the caller to remove.
Status swap_into_place(int folder, const std::string& temporary, const std::string& target, bool target_exists) {
  // RENAME_EXCHANGE swaps the new folder with the existing target in one step. RENAME_NOREPLACE
  // fails if the target name appeared after the existence check. The folder sync then makes the
  // rename durable.
  const unsigned how = target_exists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  if (::renameat2(folder, temporary.c_str(), folder, target.c_str(), how) != 0) return system_failure(errno);
  return files::sync_folder(folder);
}

// Unpacks into a temporary folder beside the target, which then takes the target's place whole.
Status unzip_into(int archive_fd, const files::Place& target, std::uint64_t limit) {
  const int folder = target.folder.get();
  struct stat info {};
  // The target is not followed if it is a link. A link or file at the target is not a folder, so
  // it is refused with ENOTDIR.
  const bool target_exists = ::fstatat(folder, target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  if (target_exists && !S_ISDIR(info.st_mode)) return system_failure(ENOTDIR);
  // The temporary folder sits in the same parent folder as the target, so the later rename stays
  // within one folder.
  const auto temporary = files::make_temporary_folder(folder, target.name);
  if (!temporary) return system_failure(temporary.error());
  Status result = unpack_archive(archive_fd, temporary->fd.get(), limit);
  if (result) result = swap_into_place(folder, temporary->name, target.name, target_exists);
  // This runs on both outcomes. After a failure it removes the partial unpack; after an exchange
  // it removes the old target contents.
  files::remove_tree(folder, temporary->name);
  return result;
}

// Checks run in a fixed order: arguments, both locations, the data-folder refusal for the target,
// opening the archive as a regular file, then unpacking. Failure messages name the archive path;
// success returns JSON null.
OperationResult unzip(const files::PathScope& scope, const json& args, const ArchiveLimits& limits) {
  const auto archive_path = string_argument(args, "path");
  if (!archive_path) return std::unexpected(archive_path.error());
  const auto target_path = string_argument(args, "target");
  if (!target_path) return std::unexpected(target_path.error());
  const auto archive_place = locate(scope, *archive_path, unzip_failure);
  if (!archive_place) return std::unexpected(archive_place.error());
  const auto target = locate(scope, *target_path, unzip_failure);
  if (!target) return std::unexpected(target.error());
  const std::string shown = scope.shown(*archive_path);
  if (target->is_root()) return failure(unzip_failure, shown, data_folder_refusal);
  const auto archive_file = files::open_regular_file(*archive_place);
  if (!archive_file) return failure(unzip_failure, shown, archive_file.error());
  const auto unzipped = unzip_into(archive_file->get(), *target, limits.unpacked_bytes);
  if (!unzipped) return failure(unzip_failure, shown, unzipped.error());
  return nullptr;
}

struct CurlCleanup {
  void operator()(CURL* transfer) const { curl_easy_cleanup(transfer); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Parses the URL and accepts only the http and https schemes. This runs before replace_file, so a
// refused URL never touches the destination.
Status check_scheme(const std::string& url) {
  const std::unique_ptr<CURLU, CurlCleanup> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return refusal("not a URL");
  }
  char* scheme = nullptr;
  curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
  const std::string name = scheme ? scheme : "";
  curl_free(scheme);
  if (name != "http" && name != "https") return refusal("only http and https URLs can be downloaded");
  return {};
}

// State shared with write_body through CURLOPT_WRITEDATA. It records which of the two stop reasons
// ended the transfer early.
struct Sink {
  int fd;
  std::uint64_t budget;
  bool too_large = false;
  int write_error = 0;
};

// Returning a count other than `count` makes libcurl abort the transfer, so the flags set here
// tell fetch why it stopped.
std::size_t write_body(char* data, std::size_t, std::size_t count, void* user) {
  auto& sink = *static_cast<Sink*>(user);
  if (count > sink.budget) {
    sink.too_large = true;
    return 0;
  }
  sink.budget -= count;
  if (!files::write_all(sink.fd, {data, count})) {
    sink.write_error = errno;
    return 0;
  }
  return count;
}

void set_transfer_options(CURL* transfer, const std::string& url, const ArchiveLimits& limits) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(limits.download_time).count();
  curl_easy_setopt(transfer, CURLOPT_URL, url.c_str());
  curl_easy_setopt(transfer, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(transfer, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects are followed, up to 10, and only to http or https. FAILONERROR turns HTTP error
  // statuses into transfer failures. NOSIGNAL keeps timeouts from using signals on worker threads.
  curl_easy_setopt(transfer, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(transfer, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(transfer, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(transfer, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(transfer, CURLOPT_TIMEOUT_MS, static_cast<long>(milliseconds));
  // libcurl can refuse early when the server announces a larger size; the sink budget still covers
  // bodies that announce none.
  curl_easy_setopt(transfer, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.downloaded_bytes));
}

Status fetch(const std::string& url, int fd, const ArchiveLimits& limits) {
  const std::unique_ptr<CURL, CurlCleanup> transfer(curl_easy_init());
  if (!transfer) return system_failure(ENOMEM);
  std::array<char, CURL_ERROR_SIZE> message{};
  Sink sink{.fd = fd, .budget = limits.downloaded_bytes};
  set_transfer_options(transfer.get(), url, limits);
  curl_easy_setopt(transfer.get(), CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(transfer.get(), CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(transfer.get(), CURLOPT_ERRORBUFFER, message.data());
  const CURLcode code = curl_easy_perform(transfer.get());
  // The sink flags are checked before the code, since a stop from write_body shows up as a generic
  // write error code.
  if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) return refusal(size_refusal(limits.downloaded_bytes));
  if (sink.write_error != 0) return system_failure(sink.write_error);
  // The detailed error buffer is preferred; libcurl's short text for the code is used when the
  // buffer stayed empty.
  if (code != CURLE_OK) return refusal(message[0] != '\0' ? message.data() : curl_easy_strerror(code));
  return {};
}

OperationResult download(const files::PathScope& scope, const json& args, const ArchiveLimits& limits) {
  const auto url = string_argument(args, "url");
  if (!url) return std::unexpected(url.error());
  const auto path = string_argument(args, "path");
  if (!path) return std::unexpected(path.error());
  const auto place = locate(scope, *path, download_failure);
  if (!place) return std::unexpected(place.error());
  // Download failures are reported under the URL, not the destination path.
  if (place->is_root()) return failure(download_failure, *url, data_folder_refusal);
  if (const auto checked = check_scheme(*url); !checked) return failure(download_failure, *url, checked.error());
  // A failed transfer leaves whatever was at the path before.
  const auto downloaded = files::replace_file(*place, [&](int fd) { return fetch(*url, fd, limits); });
  if (!downloaded) return failure(download_failure, *url, downloaded.error());
  return nullptr;
}

// The names that handles and run accept.
constexpr std::array operations{"unzip", "download"};

}  // namespace

ArchiveOperations::ArchiveOperations(files::PathScope scope, ArchiveLimits limits)
    : scope_(std::move(scope)), limits_(limits) {
  static std::once_flag curl_ready;
  // The once_flag makes libcurl's global setup run once per process, however many instances are
  // built.
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool ArchiveOperations::handles(std::string_view operation) {
  return std::ranges::find(operations, operation) != operations.end();
}

OperationResult ArchiveOperations::run(std::string_view operation, const json& args) const {
  if (operation == "unzip") return unzip(scope_, args, limits_);
  if (operation == "download") return download(scope_, args, limits_);
  return std::unexpected("operation " + std::string(operation) + " not found");
}

}  // namespace zel::bridge
