#include "appfiles/app_host.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zel::appfiles {
namespace {

TEST(AppHost, NamesEachAppIdByOneHost) {
  // The page's encoder is tested with the same pairs.
  const std::pair<const char*, const char*> pairs[] = {
      {"weather", "weather"},
      {"my-app2", "my-app2"},
      {"a", "a"},
      {"Weather", "id--k5swc5dimvza"},
      {"my-app.v2", "id--nv4s2ylqoaxhmmq"},
      {"a_b", "id--mfpwe"},
      {"a--b", "id--mews2yq"},
      {"-a", "id--fvqq"},
      {"root", "root"},
      {"base--system", "id--mjqxgzjnfvzxs43umvwq"},
  };
  const std::string longest(63, 'a'), too_long(64, 'a');
  EXPECT_EQ(app_id_of_host(longest), longest);
  std::string encoded = "id--";
  for (int i = 0; i < 12; ++i) encoded += "mfqwcylb";
  EXPECT_EQ(app_id_of_host(encoded + "mfqwcyi"), too_long);
  for (const auto& [id, host] : pairs) {
    SCOPED_TRACE(id);
    EXPECT_EQ(app_id_of_host(host), id);
  }
}

TEST(AppHost, NamesNoAppForOtherHosts) {
  const std::string too_long(64, 'a');
  for (const char* host : {"", "Weather", "base--system", "localhost:8080", "a--b", "-a", "a-", too_long.c_str(),
                           "id--", "id--mf", "id--MFPWE", "id--mfpwf", "id--mfpwe=", "id--o5swc5dimvza" /* weather */,
                           "id--fy" /* . */, "id--fyxa" /* .. */, "id--f4" /* / */, "id--mexwe" /* a/b */,
                           "id--aa" /* NUL */}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(app_id_of_host(host), std::nullopt);
  }
}

}  // namespace
}  // namespace zel::appfiles
