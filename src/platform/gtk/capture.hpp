#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace zel::platform::gtk {

/// @brief Turns media streams on in the view and answers its camera requests: the app page's top
/// document gets the camera, everything else is refused.
void allow_app_camera(WebKitWebView* view, const std::string& app_origin);

}  // namespace zel::platform::gtk
