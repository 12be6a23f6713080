/*
 * Grants capture through string checks alone: the top document must lie under the app origin, and
 * the request must ask only for the camera or only for the device list.
 */
#include "platform/permissions.hpp"

namespace zel::platform {
namespace {

// "zel://localhost/..." is the app page; "zel://localhost.other/" and "zel://localhost:8080/" are not.
bool on_origin(std::string_view url, std::string_view origin) {
  return url.size() > origin.size() && url.starts_with(origin) && url[origin.size()] == '/';
}

bool camera_alone(const CaptureRequest& request) {
  return request.camera && !request.microphone && !request.screen;
}

bool device_list_alone(const CaptureRequest& request) {
  return request.device_list && !request.camera && !request.microphone && !request.screen;
}

}  // namespace

bool grants_capture(const CaptureRequest& request, std::string_view top_document, std::string_view app_origin) {
  // An empty app origin refuses everything; otherwise on_origin would accept any URL that starts
  // with '/'.
  return !app_origin.empty() && on_origin(top_document, app_origin) &&
         (camera_alone(request) || device_list_alone(request));
}

}  // namespace zel::platform
