#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <string>

namespace zel::platform::gtk {

/// @brief A trial run of bubblewrap with the namespaces WebKit asks of it for each web process.
/// WebKit itself aborts with an obscure message when the sandbox cannot be built; the trial says
/// why instead. It starts on construction, so it overlaps the rest of the start.
class SandboxTrial {
 public:
  SandboxTrial();
  ~SandboxTrial();
  SandboxTrial(const SandboxTrial&) = delete;
  SandboxTrial& operator=(const SandboxTrial&) = delete;

  /// @brief Waits for the trial: nothing when the sandbox can be built here, otherwise why not.
  [[nodiscard]] std::expected<void, std::string> result();

 private:
  GSubprocess* process_ = nullptr;
  std::string spawn_error_;
};

/// @brief Runs every web process of `context` in WebKit's sandbox (bubblewrap, a system-call filter,
/// D-Bus only through xdg-dbus-proxy). Call before the context starts any web process.
void sandbox_web_processes(WebKitWebContext* context);

}  // namespace zel::platform::gtk
