#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>

#include "platform/scheme.hpp"

namespace zel::testing {

/// @brief The whole body of a response, read from its file span as the web view would.
inline std::string body_of(platform::Response& response) {
  if (const auto* bytes = std::get_if<std::string>(&response.body)) return *bytes;
  auto& span = std::get<platform::FileSpan>(response.body);
  std::string bytes;
  std::array<char, 4096> buffer{};
  for (;;) {
    const auto count = span.read(buffer);
    if (!count) ADD_FAILURE() << "read failed with errno " << count.error();
    if (!count || *count == 0) return bytes;
    bytes.append(buffer.data(), *count);
  }
}

}  // namespace zel::testing
