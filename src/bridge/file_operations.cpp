/*
 * Carries out the page's file operations inside one path scope. "data-folder-path" needs no path.
 * "exists" and "create-folder" locate the path themselves. The four operations that act on one
 * located place go through a lookup table. Failures read as "<what> `<shown path>`: <reason>".
 * Scope refusals get fixed texts, and system errors get the standard message for their errno.
 */
#include "bridge/file_operations.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "common/utf8.hpp"
#include "files/file_writes.hpp"
#include "files/readable_file.hpp"

namespace zel::bridge {
namespace {

using files::MissingFolders;
using files::Place;
using files::ScopeError;

std::unexpected<std::string> errno_failure(std::string_view what, const std::string& shown, int error_number) {
  // The errno becomes its standard text, e.g. ENOENT gives "No such file or directory".
  return failure(what, shown, std::error_code(error_number, std::generic_category()).message());
}

std::string refusal(const files::PlaceError& error, const std::string& shown, std::string_view what) {
  switch (error.reason) {
    case ScopeError::traversal:
      return "cannot traverse directory, rewrite the path without the use of `../`";
    case ScopeError::outside:
      return "path not allowed on the configured scope: " + shown;
    case ScopeError::invalid:
      return "invalid path: a path holds no NUL byte and is shorter than 4096 bytes";
    case ScopeError::unreachable:
      break;
  }
  // Only unreachable places reach here, and only for them is `what` used, to wrap the system
  // error.
  return errno_failure(what, shown, error.system_error).error();
}

constexpr std::string_view read_failure = "failed to read file";
constexpr std::string_view write_failure = "failed to write file";
constexpr std::string_view list_failure = "failed to read folder";
constexpr std::string_view remove_failure = "failed to remove file";

OperationResult read_text_file(const Place& place, const std::string& shown, const std::string&, const json&) {
  constexpr std::string_view what = read_failure;
  const auto file = files::open_regular_file(place);
  if (!file) return failure(what, shown, file.error());
  std::string text;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t count = ::read(file->get(), buffer.data(), buffer.size());
    // A read cut short by a signal is retried, not reported.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno_failure(what, shown, errno);
    if (count == 0) break;
    // The limit is checked before appending, so the text never grows past text_file_limit.
    if (text.size() + static_cast<std::size_t>(count) > text_file_limit) {
      return failure(what, shown, "larger than the limit of " + std::to_string(text_file_limit) + " bytes");
    }
    text.append(buffer.data(), static_cast<std::size_t>(count));
  }
  // Validity is checked on the whole text, so a multi-byte character split across two reads still
  // passes.
  if (!is_valid_utf8(text)) return failure(what, shown, "stream did not contain valid UTF-8");
  return text;
}

OperationResult write_text_file(const Place& place, const std::string& shown, const std::string&, const json& args) {
  constexpr std::string_view what = write_failure;
  const auto text = string_argument(args, "contents");
  if (!text) return std::unexpected(text.error());
  // The contents argument is checked first, so a missing argument is reported even for the data
  // folder itself.
  if (place.is_root()) return failure(what, shown, data_folder_refusal);
  const auto written = files::replace_file(place, [&](int fd) -> files::WriteStatus {
    if (!files::write_all(fd, *text)) return files::system_failure(errno);
    return {};
  });
  if (!written) return failure(what, shown, written.error());
  return nullptr;
}

OperationResult read_folder(const Place& place, const std::string& shown, const std::string& requested, const json&) {
  constexpr std::string_view what = list_failure;
  const int fd = ::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!listing) {
    const int error = errno;
    // fdopendir takes over the descriptor only on success, so it is closed here by hand only when
    // fdopendir failed.
    if (fd >= 0) ::close(fd);
    return errno_failure(what, shown, error);
  }
  // Entry paths are joined to the path as the page wrote it: `notes` gives `notes/a.txt`, and
  // `notes/` is used unchanged.
  const std::string base = requested.ends_with('/') || requested.ends_with('\\') ? requested : requested + "/";
  json entries = json::array();
  // readdir returns null both at the end and on error, so errno is cleared first and read
  // afterwards to tell the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({{"path", base + name}, {"name", name}});
  }
  const int error = errno;
  ::closedir(listing);
  if (error != 0) return errno_failure(what, shown, error);
  return entries;
}

OperationResult create_folder(const files::PathScope& scope, const std::string& requested, const std::string& shown,
                              bool recursive) {
  constexpr std::string_view what = "failed to create folder";
  const auto place = locate(scope, requested, what, recursive ? MissingFolders::create : MissingFolders::fail);
  if (!place) return std::unexpected(place.error());
  if (::mkdirat(place->folder.get(), place->name.c_str(), 0700) == 0) return nullptr;
  const int error = errno;
  struct stat info {};
  const bool is_folder =
      ::fstatat(place->folder.get(), place->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
  // An existing folder counts as success only in recursive mode. The no-follow stat keeps a link
  // to a folder from counting.
  if (recursive && error == EEXIST && is_folder) return nullptr;
  return errno_failure(what, shown, error);
}

OperationResult remove_file(const Place& place, const std::string& shown, const std::string&, const json&) {
  // unlinkat with flags 0 does not remove folders. The data folder itself is reported as EISDIR
  // without any call.
  if (place.is_root() || ::unlinkat(place.folder.get(), place.name.c_str(), 0) != 0) {
    return errno_failure(remove_failure, shown, place.is_root() ? EISDIR : errno);
  }
  return nullptr;
}

OperationResult path_exists(const files::PathScope& scope, const std::string& requested, const std::string& shown) {
  const auto place = scope.locate(requested);
  // An unreachable place, for example one under a missing folder, is answered as false rather than
  // as an error. The empty `what` is never used, since only unreachable errors use it.
  if (!place && place.error().reason != ScopeError::unreachable) {
    return std::unexpected(refusal(place.error(), shown, ""));
  }
  struct stat info {};
  return place && ::fstatat(place->folder.get(), place->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Operations on the place that a path names, with the text that their failures start with.
struct PlaceOperation {
  std::string_view name;
  std::string_view what;
  // Called with the located place, the shown and requested path texts, and the full arguments.
  OperationResult (*run)(const Place&, const std::string& shown, const std::string& requested, const json& args);
};

constexpr std::array place_operations{
    PlaceOperation{"read-text-file", read_failure, read_text_file},
    PlaceOperation{"write-text-file", write_failure, write_text_file},
    PlaceOperation{"read-folder", list_failure, read_folder},
    PlaceOperation{"remove-file", remove_failure, remove_file},
};

const PlaceOperation* place_operation(std::string_view name) {
  // Linear search by the name member; nullptr when no row matches.
  const auto found = std::ranges::find(place_operations, name, &PlaceOperation::name);
  return found == place_operations.end() ? nullptr : &*found;
}

}  // namespace

// For example, ("failed to read file", "a.txt", "x") gives "failed to read file `a.txt`: x".
std::unexpected<std::string> failure(std::string_view what, const std::string& shown, std::string_view reason) {
  return std::unexpected(std::string(what) + " `" + shown + "`: " + std::string(reason));
}

std::expected<Place, std::string> locate(const files::PathScope& scope, std::string_view requested,
                                         std::string_view what, MissingFolders missing) {
  auto place = scope.locate(requested, missing);
  if (!place) return std::unexpected(refusal(place.error(), scope.shown(requested), what));
  return std::move(*place);
}

bool FileOperations::handles(std::string_view operation) {
  return operation == "data-folder-path" || operation == "exists" || operation == "create-folder" ||
         place_operation(operation) != nullptr;
}

OperationResult FileOperations::run(std::string_view operation, const json& args) const {
  // Answered before the path argument is read, since it needs none.
  if (operation == "data-folder-path") return scope_.root().string();
  const auto requested = string_argument(args, "path");
  if (!requested) return std::unexpected(requested.error());
  // The shown form is computed once and used in every message of this request.
  const std::string shown = scope_.shown(*requested);
  if (operation == "exists") return path_exists(scope_, *requested, shown);
  if (operation == "create-folder") {
    const auto recursive = bool_argument(args, "recursive");
    if (!recursive) return std::unexpected(recursive.error());
    return create_folder(scope_, *requested, shown, *recursive);
  }
  const auto* on_place = place_operation(operation);
  if (!on_place) return std::unexpected("operation " + std::string(operation) + " not found");
  const auto place = locate(scope_, *requested, on_place->what);
  if (!place) return std::unexpected(place.error());
  return on_place->run(*place, shown, *requested, args);
}

}  // namespace zel::bridge
