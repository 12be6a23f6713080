/*
 * Maps an app-origin request to one file and serves it. address_of splits the URL into its host
 * and decoded path, and is_refused_path rejects NUL bytes and ".." segments. place_of turns the
 * host into a parent folder, a folder name inside it, and the path within that folder. open_file
 * opens the file beneath that folder. serve_app_file runs these steps in order: it answers 403 for
 * a refused address or a link problem, 404 when no file results, and otherwise passes the
 * descriptor to datafiles::serve_file.
 */
#include "appfiles/app_files_origin.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <ranges>
#include <string>

#include "appfiles/app_host.hpp"
#include "assets/url.hpp"
#include "datafiles/data_origin.hpp"
#include "files/path_scope.hpp"
#include "os/open_beneath.hpp"

namespace zel::appfiles {
namespace {

/// @brief A file asked for: the folder it must stay in (`name` inside `parent`) and its path there.
struct Place {
  std::filesystem::path parent;
  std::string name;
  std::string relative;
};

struct Address {
  std::string_view host;
  std::string path;  // decoded, "/" separators, without the leading "/"
};

std::optional<Address> address_of(std::string_view url, std::string_view scheme) {
  std::string_view rest = assets::strip_query(url);
  if (!rest.starts_with(scheme) || !rest.substr(scheme.size()).starts_with("://")) return std::nullopt;
  rest.remove_prefix(scheme.size() + 3);
  const auto slash = rest.find('/');
  const std::string_view host = rest.substr(0, slash);
  // With no slash after the host the path is empty, and place_of then serves index.html.
  const std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  return Address{host, files::with_forward_slashes(assets::percent_decode(path))};
}

// This runs on the decoded path, so "%2e%2e" is refused as well.
bool is_refused_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return true;
  return std::ranges::any_of(path | std::views::split('/'),
                             [](auto part) { return std::string_view(part) == ".."; });
}

std::optional<Place> place_of(const std::filesystem::path& config_folder, const Address& address) {
  std::string path = address.path;
  // For example, "docs/" becomes "docs/index.html".
  if (path.empty() || path.ends_with('/')) path += "index.html";
  if (address.host == base_system_host) {
    const auto slash = path.find('/');
    const std::string top = path.substr(0, slash);
    // The first segment must be "components" or "services" with a slash after it, so a bare
    // "components" is refused.
    if ((top != "components" && top != "services") || slash == std::string::npos) return std::nullopt;
    return Place{config_folder, top, path.substr(slash + 1)};
  }
  auto id = app_id_of_host(address.host);
  if (!id) return std::nullopt;
  // For any other host, the decoded id names the folder under "apps" and the whole path stays
  // relative to it.
  return Place{config_folder / "apps", std::move(*id), std::move(path)};
}

// The folder itself may not be a link: one app's folder never stands in for another's.
int open_file(const Place& place) {
  // An O_PATH descriptor serves only for lookups below the folder.
  const int parent = ::open(place.parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return -1;
  // If the app's folder name is a link, this open fails, typically with ELOOP, which
  // serve_app_file answers with 403.
  const int folder = ::openat(parent, place.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  ::close(parent);
  if (folder < 0) return -1;
  const int fd = os::open_beneath(folder, place.relative);
  // errno is saved across close, so the caller sees open_beneath's error.
  const int error = errno;
  ::close(folder);
  errno = error;
  return fd;
}

platform::Response status_only(int status) { return {.status = status, .headers = {}, .body = {}}; }

}  // namespace

platform::Response serve_app_file(const std::filesystem::path& config_folder, const platform::Request& request,
                                  std::string_view scheme) {
  const auto address = address_of(request.url, scheme);
  if (!address || is_refused_path(address->path)) return status_only(403);
  const auto place = place_of(config_folder, *address);
  if (!place) return status_only(403);
  const int fd = open_file(*place);
  // EXDEV or ELOOP answer 403; other open failures go on to from_descriptor and end in 404 when it
  // yields no file.
  if (fd < 0 && (errno == EXDEV || errno == ELOOP)) return status_only(403);
  auto file = datafiles::DataFile::from_descriptor(fd);
  if (!file) return status_only(404);
  return datafiles::serve_file(std::move(*file), place->relative, request, {});
}

}  // namespace zel::appfiles
