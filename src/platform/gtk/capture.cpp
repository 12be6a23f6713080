#include "platform/gtk/capture.hpp"

#include "platform/permissions.hpp"

namespace zel::platform::gtk {
namespace {

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  CaptureRequest capture;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    capture.camera = webkit_user_media_permission_is_for_video_device(media);
    capture.microphone = webkit_user_media_permission_is_for_audio_device(media);
    capture.screen = webkit_user_media_permission_is_for_display_device(media);
  } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    capture.device_list = true;
  } else {
    return FALSE;  // not a capture request: WebKit's default answer
  }
  // WebKit names no frame here; frames of other origins are held back by its camera permissions
  // policy before they ever ask, so the shell decides by the document the view shows.
  const char* document = webkit_web_view_get_uri(view);
  if (grants_capture(capture, document ? document : "", static_cast<const char*>(data))) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace

void allow_app_camera(WebKitWebView* view, const std::string& app_origin) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_media_stream(settings, TRUE);
#ifdef ZEL_TEST_MOCK_CAPTURE
  webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
#endif
  g_signal_connect_data(view, "permission-request", G_CALLBACK(on_permission_request), g_strdup(app_origin.c_str()),
                        [](gpointer data, GClosure*) { g_free(data); }, GConnectFlags{});
}

}  // namespace zel::platform::gtk
