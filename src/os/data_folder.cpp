#include "os/data_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace zel::os {
namespace {

std::filesystem::path home_folder() {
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

}  // namespace zel::os
