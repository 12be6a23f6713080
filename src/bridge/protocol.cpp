#include "bridge/protocol.hpp"

namespace zel::bridge {
namespace {

std::unexpected<std::string> bad_argument(const char* name, const char* expected) {
  return std::unexpected(std::string("argument `") + name + "` must be " + expected);
}

const json* find(const json& args, const char* name) {
  const auto it = args.find(name);
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

std::optional<Request> parse_request(std::string_view message) {
  json parsed = json::parse(message, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("id")) return std::nullopt;
  Request request{.id = parsed["id"], .operation = {}, .args = json::object()};
  const json& operation = parsed["op"];
  const json args = parsed.contains("args") ? parsed["args"] : json::object();
  if (operation.is_string() && args.is_object()) {
    request.operation = operation.get<std::string>();
    request.args = args;
  }
  return request;
}

std::string to_text(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string reply_message(const json& id, const OperationResult& result) {
  json reply{{"kind", "reply"}, {"id", id}, {"ok", result.has_value()}};
  if (result) reply["value"] = *result;
  else reply["error"] = result.error();
  return to_text(reply);
}

std::string event_message(std::string_view event, const json& payload) {
  return to_text(json{{"kind", "event"}, {"event", event}, {"payload", payload}});
}

std::expected<std::string, std::string> string_argument(const json& args, const char* name) {
  const json* value = find(args, name);
  if (!value || !value->is_string()) return bad_argument(name, "a string");
  return value->get<std::string>();
}

std::expected<bool, std::string> bool_argument(const json& args, const char* name) {
  const json* value = find(args, name);
  if (!value || !value->is_boolean()) return bad_argument(name, "a boolean");
  return value->get<bool>();
}

std::expected<double, std::string> number_argument(const json& args, const char* name) {
  const json* value = find(args, name);
  if (!value || !value->is_number()) return bad_argument(name, "a number");
  return value->get<double>();
}

}  // namespace zel::bridge
