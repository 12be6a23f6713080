/*
 * Tests grants_capture, which decides from a capture request, the requesting document's URL and
 * the app origin whether the page may capture. Only a document at the app origin followed by a
 * path is granted, and only for the camera or the device list alone; an empty origin grants
 * nothing.
 */
#include "platform/permissions.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace zel::platform {
namespace {

constexpr std::string_view app_origin = "zel://localhost";
constexpr CaptureRequest camera{.camera = true};

TEST(GrantsCapture, GrantsTheCameraToTheAppPageOnly) {
  // The bare origin with no slash is refused. So are hosts, ports and schemes that only begin like
  // the origin, so a match needs the exact origin followed by a path.
  const std::pair<std::string_view, bool> cases[] = {
      {"zel://localhost/index.html", true},
      {"zel://localhost/", true},
      {"zel://localhost/#/settings?x=1", true},
      {"zel://localhost", false},
      {"zel://localhost.evil/index.html", false},
      {"zel://localhost:8080/index.html", false},
      {"zel://localhostx/", false},
      {"zel-data://localhost/config/apps/demo/index.html", false},
      {"zel-app-demo://localhost/index.html", false},
      {"http://127.0.0.1:8080/", false},
      {"https://localhost/", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& [document, granted] : cases) {
    SCOPED_TRACE(document);
    EXPECT_EQ(grants_capture(camera, document, app_origin), granted);
  }
}

TEST(GrantsCapture, GrantsTheCameraAndTheDeviceListButNoOtherDevice) {
  // Adding the microphone or the screen to an allowed device refuses the whole request, and an
  // empty request is refused too.
  const std::pair<CaptureRequest, bool> cases[] = {
      {{.camera = true}, true},
      {{.device_list = true}, true},
      {{.camera = true, .microphone = true}, false},
      {{.microphone = true}, false},
      {{.screen = true}, false},
      {{.camera = true, .screen = true}, false},
      {{.microphone = true, .device_list = true}, false},
      {{}, false},
  };
  for (const auto& [request, granted] : cases) {
    SCOPED_TRACE(testing::Message() << request.camera << request.microphone << request.screen << request.device_list);
    EXPECT_EQ(grants_capture(request, "zel://localhost/index.html", app_origin), granted);
  }
}

TEST(GrantsCapture, RefusesEverythingWithoutAnAppOrigin) {
  EXPECT_FALSE(grants_capture(camera, "zel://localhost/index.html", ""));
  EXPECT_FALSE(grants_capture(camera, "/index.html", ""));
}

}  // namespace
}  // namespace zel::platform
