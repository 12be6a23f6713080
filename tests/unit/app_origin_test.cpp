#include "assets/app_origin.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_page.hpp"

namespace zel::assets {
namespace {

using namespace std::string_literals;

constexpr std::string_view origin = "zel://localhost";
const std::string entry = "<!DOCTYPE html><html><body>entry</body></html>";
// A std::string made with the s suffix so the zero bytes stay in. Served as /favicon.ico, it must
// still be typed image/png.
const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;

class AppOrigin : public ::testing::Test {
 protected:
  AppOrigin() {
    page_.add("/index.html", entry);
    page_.add("/about.html", "<p>about");
    page_.add("/app/index.html", "<p>app");
    page_.add("/static/js/main.js", "console.log('main');");
    // Named by raw bytes. The request below uses percent-escapes that must decode to the same
    // name.
    page_.add("/\xE4\xB8\xAD.js", "export const zh = 1;");
    // The request /%FF.css is expected to reach this file, so an escape that is not valid UTF-8
    // leads to this name instead of a refusal.
    page_.add("/\xEF\xBF\xBD.css", "body { margin: 0 }");
    page_.add("/favicon.ico", png);
    page_.add("/logo.svg", "<html><svg></svg></html>");
    // An unreadable guide.html, so /docs/guide must fall through to /docs/guide/index.html.
    page_.add_corrupt("/docs/guide.html", 40);
    page_.add("/docs/guide/index.html", "<p>guide");
  }

  platform::Response get(std::string_view path) {
    return serve_app_request(page_.table(), std::string(origin) + std::string(path), origin);
  }

  zel::testing::TestPage page_;
};

struct Case {
  std::string_view path;
  std::string body;
  std::string_view type;
};

TEST_F(AppOrigin, ServesTheDocumentThatThePathNames) {
  // Queries and fragments are dropped, trailing slashes and a missing .html are tolerated, and an
  // encoded backslash acts as a separator. Unknown paths get the entry document with status 200.
  // The html-looking logo.svg still keeps image/svg+xml.
  const Case cases[] = {
      {"", entry, "text/html"},
      {"/", entry, "text/html"},
      {"/index.html", entry, "text/html"},
      {"/index", entry, "text/html"},
      {"/about", "<p>about", "text/html"},
      {"/about/", "<p>about", "text/html"},
      {"/about#/route?x=1", "<p>about", "text/html"},
      {"/app/", "<p>app", "text/html"},
      {"/app", "<p>app", "text/html"},
      {"/app%5Cindex.html", "<p>app", "text/html"},
      {"/static/js/main.js", "console.log('main');", "text/javascript"},
      {"/static/js/main.js?v=3#top", "console.log('main');", "text/javascript"},
      {"/%E4%B8%AD.js", "export const zh = 1;", "text/javascript"},
      {"/%FF.css", "body { margin: 0 }", "text/css"},
      {"/favicon.ico", png, "image/png"},
      {"/logo.svg", "<html><svg></svg></html>", "image/svg+xml"},
      {"/docs/guide", "<p>guide", "text/html"},
      {"/static/js/missing.js", entry, "text/html"},
      {"/settings/profile", entry, "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto response = get(c.path);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(std::get<std::string>(response.body), c.body);
    EXPECT_EQ(response.header("Content-Type"), c.type);
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), origin);
  }
}

TEST(AppOriginTyping, UsesTheRequestedPathWhenTheContentHasNoSignature) {
  zel::testing::TestPage page;
  page.add("/index.html", "entry without markup");
  // The fallback entry has no markup, so its type follows the .js path instead of text/html.
  const auto response = serve_app_request(page.table(), "zel://localhost/static/js/missing.js", origin);
  EXPECT_EQ(std::get<std::string>(response.body), "entry without markup");
  EXPECT_EQ(response.header("Content-Type"), "text/javascript");
}

TEST(AppOriginTyping, AnswersNotFoundWhenEvenTheEntryDocumentIsUnreadable) {
  zel::testing::TestPage page;
  page.add_corrupt("/index.html", 10);
  const auto response = serve_app_request(page.table(), "zel://localhost/", origin);
  // An unreadable entry leaves nothing to fall back to, so the answer is 404 with an empty body.
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body_length(), 0u);
}

}  // namespace
}  // namespace zel::assets
