/*
 * Works out the per-user data folder from the environment and creates it, with its missing
 * parents, readable by the user alone.
 */
#include "os/data_folder.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace zel::os {
namespace {

std::filesystem::path home_folder() {
  // An empty HOME counts as unset. Without a password entry either, the result is "/".
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* user = ::getpwuid(::getuid());
  return user && user->pw_dir ? user->pw_dir : "/";
}

}  // namespace

std::filesystem::path application_data_folder(std::string_view identifier) {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  const std::filesystem::path base = data_home && data_home[0] == '/' ? std::filesystem::path(data_home)
                                                                      : home_folder() / ".local" / "share";
  return base / identifier;
}

std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    // Each prefix is made in turn with 0700, and existing ones are left as they are. Any other
    // failure stops the walk and leaves the chmod below to fail and report it.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) break;
  }
  // chmod also tightens a folder that already existed with wider rights.
  if (::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected("cannot make " + folder.string() + " private: " +
                           std::error_code(errno, std::generic_category()).message());
  }
  return {};
}

}  // namespace zel::os
