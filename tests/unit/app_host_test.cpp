/*
 * Checks app_id_of_host, which maps a host name back to an app id or to nothing. The cases come
 * from a fixture table shared with the page's encoder, plus a list of hosts that must name no app.
 */
#include "appfiles/app_host.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zel::appfiles {
namespace {

// The page's encoder is tested against the same table.
nlohmann::json app_hosts() {
  std::ifstream file(ZEL_UNIT_FIXTURES "/app_hosts.json");
  // parse throws on a missing or malformed file, which fails the test instead of yielding an empty
  // table.
  return nlohmann::json::parse(file);
}

TEST(AppHost, NamesEachAppIdByOneHost) {
  const auto table = app_hosts();
  // Keeps an empty table from letting the loop pass without checking anything.
  ASSERT_FALSE(table.at("hosts").empty());
  for (const auto& pair : table.at("hosts")) {
    const auto id = pair.at(0).get<std::string>();
    const auto host = pair.at(1).get<std::string>();
    SCOPED_TRACE(host);
    EXPECT_EQ(app_id_of_host(host), id);
  }
}

TEST(AppHost, NamesNoAppThatHasNoFolderOfItsOwn) {
  const auto table = app_hosts();
  ASSERT_FALSE(table.at("noFolder").empty());
  for (const auto& pair : table.at("noFolder")) {
    // Only the host, the second item of each pair, is used. Its id has no folder of its own, so no
    // app may be named.
    const auto host = pair.at(1).get<std::string>();
    SCOPED_TRACE(host);
    EXPECT_EQ(app_id_of_host(host), std::nullopt);
  }
}

TEST(AppHost, NamesNoAppForOtherHosts) {
  const std::string too_long(64, 'a');
  // All of these are rejected: an empty host, capitals, the system host, a port, double, leading
  // or trailing hyphens, and a 64-character label. So are id-- forms that are empty, upper case,
  // altered in the last letter, padded, or that encode a name with a plain host or bytes that are
  // not valid UTF-8.
  for (const char* host : {"", "Weather", "base--system", "localhost:8080", "a--b", "-a", "a-", too_long.c_str(),
                           "id--", "id--mf", "id--MFPWE", "id--mfpwf", "id--mfpwe=", "id--o5swc5dimvza" /* weather */,
                           "id--74" /* the byte 0xFF */, "id--5wqia" /* an encoded surrogate */,
                           "id--4s4k3zuwq7s3vfhhsq" /* a UTF-8 sequence cut short */}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(app_id_of_host(host), std::nullopt);
  }
}

}  // namespace
}  // namespace zel::appfiles
