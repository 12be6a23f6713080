#pragma once

#include <string_view>

namespace zel::platform {

/// @brief What a page asks the web view for: capture devices, or the list of them.
struct CaptureRequest {
  bool camera = false;
  bool microphone = false;
  bool screen = false;
  bool device_list = false;
};

/// @brief Whether the request is granted: only the app page's top document may use the camera (and
/// list the devices to find it); microphones, screens and every other page are refused.
/// `top_document` is the URL the web view shows, `app_origin` e.g. "zel://localhost".
[[nodiscard]] bool grants_capture(const CaptureRequest& request, std::string_view top_document,
                                  std::string_view app_origin);

}  // namespace zel::platform
