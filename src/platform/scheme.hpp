#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel::platform {

using Headers = std::vector<std::pair<std::string, std::string>>;

/// @brief A request to one of the shell's own origins, as the web view hands it over.
struct Request {
  std::string url;
  std::string method = "GET";
  Headers headers;

  /// @brief The value of a header, matched without regard to case.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

/// @brief The answer to a Request: what the page sees as the server's response.
struct Response {
  int status = 200;
  Headers headers;
  std::string body;

  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

using SchemeHandler = std::function<Response(const Request&)>;

}  // namespace zel::platform
