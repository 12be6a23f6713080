#include "bridge/openable_link.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zel::bridge {
namespace {

TEST(OpenableLink, AcceptsWebAddressesWithAHost) {
  const std::string longest = "https://example.com/" + std::string(max_openable_link_bytes - 20, 'a');
  const std::string accepted[] = {"https://example.com", "http://localhost:8080/x?q=1#top", "HTTPS://x", "hTtP://x",
                                 "https://user:pass@example.com/", "http://[::1]:8080/", "https://x?", longest};
  for (const std::string& url : accepted) {
    SCOPED_TRACE(url.substr(0, 40));
    EXPECT_TRUE(check_openable_link(url).has_value());
  }
}

TEST(OpenableLink, RefusesEverythingElseSayingWhy) {
  const std::string too_long = "https://example.com/" + std::string(max_openable_link_bytes - 19, 'a');
  const std::string length = "longer than the limit of 8192 bytes";
  const std::string characters = "holds a space, a control character or a byte beyond ASCII; percent-encode it";
  const std::string scheme = "only http and https addresses are opened";
  const std::string host = "an http or https address needs \"//\" and a host";
  const std::pair<std::string, std::string> cases[] = {
      {too_long, length},
      {"https://example.com/" + std::string(100000, 'a'), length},
      {std::string(100000, '('), length},
      {"javascript:alert(1)", scheme},
      {"JavaScript://example.com/%0aalert(1)", scheme},
      {"file:///etc/passwd", scheme},
      {"mailto:ops@example.com", scheme},
      {"tel:0123456789", scheme},
      {"ftp://example.com", scheme},
      {"zel://localhost/x", scheme},
      {"data:text/html,<script>alert(1)</script>", scheme},
      {"httpx://example.com", scheme},
      {"", scheme},
      {"http:/x", host},
      {"http:x", host},
      {"https:\\\\example.com", host},
      {"http://", host},
      {"https:///etc/passwd", host},
      {"http://user@/x", host},
      {"http://:8080/", host},
      {"http://[/x", host},
      {"http://?x", host},
      {std::string("https://example.com/\0javascript:x", 33), characters},
      {"javascript:x\nhttps://example.com", characters},
      {"https://example.com/\r\nX: y", characters},
      {" https://example.com", characters},
      {"https://exa mple.com", characters},
      {"\thttps://example.com", characters},
      {"https://example.com/\x7f", characters},
      {"https://bücher.example/", characters},
  };
  for (const auto& [url, reason] : cases) {
    SCOPED_TRACE(url.substr(0, 40));
    const auto checked = check_openable_link(url);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), "url not allowed: " + reason);
  }
}

}  // namespace
}  // namespace zel::bridge
