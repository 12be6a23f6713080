#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zel::bridge {

using json = nlohmann::json;
using OperationResult = std::expected<json, std::string>;

/// @brief A request of the page: {"id": any, "op": text, "args": record}.
struct Request {
  json id;
  std::string operation;
  json args;
};

/// @brief Why a message cannot be carried out, with the id to answer under when one can be read.
struct Refusal {
  std::optional<json> id;
  std::string reason;
};

/// @brief Containers nested deeper than this refuse the message; the page's own nest a few levels.
inline constexpr int max_message_depth = 32;

/// @brief The request in a bridge message. Text that is not UTF-8 and lone surrogates are read as
/// U+FFFD; a missing operation, arguments that are not a record, numbers beyond the range of a
/// double and nesting deeper than `max_message_depth` are refused.
[[nodiscard]] std::expected<Request, Refusal> parse_request(std::string_view message);

[[nodiscard]] std::string reply_message(const json& id, const OperationResult& result);
[[nodiscard]] std::string event_message(std::string_view event, const json& payload);

/// @brief JSON text; invalid UTF-8 in strings becomes U+FFFD instead of failing.
[[nodiscard]] std::string to_text(const json& value);

/// @brief Typed reads of a request's arguments; the error names the argument.
[[nodiscard]] std::expected<std::string, std::string> string_argument(const json& args, const char* name);
[[nodiscard]] std::expected<bool, std::string> bool_argument(const json& args, const char* name);
[[nodiscard]] std::expected<double, std::string> number_argument(const json& args, const char* name);

}  // namespace zel::bridge
