#include "platform/gtk/sandbox.hpp"

#include <iostream>
#include <string_view>

namespace zel::platform::gtk {
namespace {

// The paths WebKitGTK was built with (Debian's packages bubblewrap and xdg-dbus-proxy).
constexpr const char* bubblewrap = "/usr/bin/bwrap";
constexpr const char* dbus_proxy = "/usr/bin/xdg-dbus-proxy";
// WebKit's own switch, read from the environment when it starts a web process.
constexpr const char* webkit_off_switch = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

std::string trimmed(std::string_view text) {
  while (!text.empty() && g_ascii_isspace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string cannot_start(std::string_view why) {
  return "the page's sandbox cannot start (" + std::string(why) +
         "); it needs bubblewrap, xdg-dbus-proxy and, for a user other than root, user namespaces "
         "(sysctl user.max_user_namespaces above 0)";
}

}  // namespace

SandboxTrial::SandboxTrial() {
  // A new user namespace (bubblewrap makes one for any user but root), PID, UTS and network
  // namespaces, and a fresh /proc and /dev: what the web process's sandbox is built from.
  const char* argv[] = {bubblewrap, "--unshare-pid", "--unshare-uts", "--unshare-net", "--die-with-parent",
                        "--ro-bind", "/", "/", "--proc", "/proc", "--dev", "/dev", "true", nullptr};
  GError* error = nullptr;
  process_ = g_subprocess_newv(argv, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                                    G_SUBPROCESS_FLAGS_STDERR_PIPE), &error);
  if (!process_) {
    spawn_error_ = error->message;
    g_error_free(error);
  }
}

SandboxTrial::~SandboxTrial() {
  if (process_) g_object_unref(process_);
}

std::expected<void, std::string> SandboxTrial::result() {
  if (!process_) return std::unexpected(cannot_start(spawn_error_));
  if (!g_file_test(dbus_proxy, G_FILE_TEST_IS_EXECUTABLE)) {
    return std::unexpected(cannot_start(std::string(dbus_proxy) + " is missing"));
  }
  char* errors = nullptr;
  GError* error = nullptr;
  const bool waited = g_subprocess_communicate_utf8(process_, nullptr, nullptr, nullptr, &errors, &error);
  const std::string said = errors ? trimmed(errors) : "";
  g_free(errors);
  if (!waited) {
    const std::string why = error->message;
    g_error_free(error);
    return std::unexpected(cannot_start(why));
  }
  if (!g_subprocess_get_successful(process_)) {
    return std::unexpected(cannot_start(said.empty() ? "bubblewrap failed" : said));
  }
  return {};
}

void sandbox_web_processes(WebKitWebContext* context) {
  if (g_getenv(webkit_off_switch)) {
    std::cerr << "zel-container: " << webkit_off_switch << " is ignored: the page always runs in WebKit's sandbox"
              << std::endl;
    g_unsetenv(webkit_off_switch);
  }
  webkit_web_context_set_sandbox_enabled(context, TRUE);
}

}  // namespace zel::platform::gtk
