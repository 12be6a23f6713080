/*
 * Checks serve_app_file, which answers zel-app URLs from a config folder. Each plain host serves
 * the apps subfolder of that name, id-- hosts reach folders whose names cannot stand as a host,
 * and base--system serves the components and services folders. The fixture builds a tree with a
 * settings file outside the apps and with links that point inside and outside a folder. The tests
 * pin down what is served, each refusal with its status, and the content types and byte ranges.
 */
#include "appfiles/app_files_origin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "response_body.hpp"
#include "temp_folder.hpp"

namespace zel::appfiles {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using zel::testing::write_file;

// These bytes open bg.png, whose expected type is image/png. The s suffix keeps the embedded zero
// bytes, where a plain char literal would end at the first one.
const std::string png_head = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;

class AppFilesOrigin : public ::testing::Test {
 protected:
  AppFilesOrigin() {
    for (const char* folder : {"apps/weather/assets", "apps/other", "apps/Big.App", "apps/中文 a+b", "components/clock",
                               "services/sync"}) {
      fs::create_directories(config_ / folder);
    }
    // The settings file outside the apps folder, which several refusal cases try to reach directly
    // or through links.
    write_file(config_ / "options.json", R"({"deviceSecret":"s3cret"})");
    write_file(config_ / "apps/weather/index.html", "<p>weather</p>");
    write_file(config_ / "apps/weather/assets/bg.png", png_head + "pixels");
    write_file(config_ / "apps/weather/notes.txt", "0123456789");
    write_file(config_ / "apps/other/secret.txt", "other's");
    write_file(config_ / "apps/Big.App/index.html", "<p>big</p>");
    write_file(config_ / "apps/中文 a+b/index.html", "<p>中文</p>");
    write_file(config_ / "components/clock/index.html", "<p>clock</p>");
    write_file(config_ / "services/sync/index.html", "<p>sync</p>");
    // The links cover another app's file, the settings file by relative and by absolute path, a
    // target in the same folder, a whole app folder under another name, and a component file
    // leaving its folder.
    fs::create_symlink("../other/secret.txt", config_ / "apps/weather/to-other.txt");
    fs::create_symlink("../../options.json", config_ / "apps/weather/to-options.json");
    fs::create_symlink(config_ / "options.json", config_ / "apps/weather/absolute.json");
    fs::create_symlink("notes.txt", config_ / "apps/weather/alias.txt");
    fs::create_directory_symlink(config_ / "apps/other", config_ / "apps/alias");
    fs::create_symlink("../../options.json", config_ / "components/clock/options.json");
  }

  // Builds a GET for url and adds a Range header only when range is given. It serves the request
  // from config_ with zel-app as the third argument, which the zel-app URLs match and the zel-data
  // URL refused below does not.
  platform::Response get(std::string url, const char* range = nullptr) const {
    platform::Request request{.url = std::move(url), .method = "GET", .headers = {}};
    if (range) request.headers.emplace_back("Range", range);
    return serve_app_file(config_, request, "zel-app");
  }

  // Declared before config_, which is built from it, so the temporary folder exists before the
  // path is formed.
  zel::testing::TempFolder temp_;
  fs::path config_ = temp_ / "config";
};

TEST_F(AppFilesOrigin, ServesEachAppItsOwnFolderOnly) {
  // A leading slash, a trailing slash or none, and a query or fragment all reach index.html.
  // Percent-escapes and ./ are resolved, and a link inside the same folder is followed. id-- and
  // base--system hosts reach folders no plain host can name.
  const std::pair<const char*, const char*> served[] = {
      {"zel-app://weather/index.html", "<p>weather</p>"},
      {"zel-app://weather/", "<p>weather</p>"},
      {"zel-app://weather", "<p>weather</p>"},
      {"zel-app://weather/index.html?plim=x#top", "<p>weather</p>"},
      {"zel-app://weather/%6Eotes.txt", "0123456789"},
      {"zel-app://weather/./notes.txt", "0123456789"},
      {"zel-app://weather/alias.txt", "0123456789"},
      {"zel-app://id--ijuwolsbobya/index.html", "<p>big</p>"},
      {"zel-app://id--4s4k3zuwq4qgck3c/index.html", "<p>中文</p>"},
      {"zel-app://base--system/components/clock/index.html", "<p>clock</p>"},
      {"zel-app://base--system/services/sync/", "<p>sync</p>"},
  };
  for (const auto& [url, body] : served) {
    SCOPED_TRACE(url);
    auto response = get(url);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(testing::body_of(response), body);
    // Unlike the page assets in app_origin_test, app files carry no Access-Control-Allow-Origin
    // header.
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), std::nullopt);
  }
}

TEST_F(AppFilesOrigin, RefusesEverythingOutsideTheAppsFolder) {
  // These get 403: .. in any encoding, backslashes, an encoded NUL, links out of the folder, a
  // capitalised name, the encoded form of a name that has a plain host, and base--system outside
  // components and services. These get 404: an app folder reachable only through a link, a missing
  // file, a folder path and an unknown app.
  const std::pair<const char*, int> refused[] = {
      {"zel-app://weather/../other/secret.txt", 403},
      {"zel-app://weather/%2E%2E/other/secret.txt", 403},
      {"zel-app://weather/%2e%2e%2fother%2fsecret.txt", 403},
      {"zel-app://weather/..%5Cother%5Csecret.txt", 403},
      {"zel-app://weather/assets/../../../options.json", 403},
      {"zel-app://weather/notes.txt%00.html", 403},
      {"zel-app://weather/to-other.txt", 403},
      {"zel-app://weather/to-options.json", 403},
      {"zel-app://weather/absolute.json", 403},
      {"zel-app://alias/secret.txt", 404},
      {"zel-app://Weather/index.html", 403},
      {"zel-app://id--o5swc5dimvza/index.html", 403},
      {"zel-app://id--fyxa/options.json", 403},
      {"zel-app://base--system/options.json", 403},
      {"zel-app://base--system/apps/weather/index.html", 403},
      {"zel-app://base--system/components/clock/options.json", 403},
      {"zel-app://base--system/components/../options.json", 403},
      {"zel-data://localhost/weather/index.html", 403},
      {"zel-app://weather/missing.txt", 404},
      {"zel-app://weather/assets", 404},
      {"zel-app://missing/index.html", 404},
  };
  for (const auto& [url, status] : refused) {
    SCOPED_TRACE(url);
    auto response = get(url);
    EXPECT_EQ(response.status, status);
    // Refusals carry neither a body nor any header, not even a Content-Type.
    EXPECT_EQ(testing::body_of(response), "");
    EXPECT_TRUE(response.headers.empty());
  }
}

TEST_F(AppFilesOrigin, TypesAndRangesAsDataFilesAre) {
  EXPECT_EQ(get("zel-app://weather/index.html").header("Content-Type"), "text/html");
  EXPECT_EQ(get("zel-app://weather/assets/bg.png").header("Content-Type"), "image/png");

  // bytes=2-4 is inclusive. Of the ten bytes 0123456789 it gives offsets 2, 3 and 4, so the body
  // is 234 and Content-Range is bytes 2-4/10.
  auto part = get("zel-app://weather/notes.txt", "bytes=2-4");
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(testing::body_of(part), "234");
  EXPECT_EQ(part.header("Content-Range"), "bytes 2-4/10");
  EXPECT_EQ(part.header("Access-Control-Allow-Origin"), std::nullopt);
}

}  // namespace
}  // namespace zel::appfiles
