/*
 * Turns a page message into a Request and builds the reply and event texts that go back to the
 * page. parse_request repairs the text, then parses it with a callback that discards containers at
 * the depth limit. It then refuses, in this order: anything that is not an object with an id, too
 * deep a nesting, a number out of range, and a bad op or args. The argument readers return typed
 * values, or an error that names the argument.
 */
#include "bridge/protocol.hpp"

#include "bridge/message_text.hpp"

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

std::expected<Request, Refusal> parse_request(std::string_view message) {
  const RepairedText repaired = repair_message_text(message);
  bool too_deep = false;
  // The parser itself does not recurse; containers past the limit are dropped before anything
  // that does (copies, dumps) sees them.
  const auto drop_deep = [&](int depth, json::parse_event_t event, const json&) {
    const bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    // With a limit of 32, an object or array opened at depth 32 or more is discarded, and the flag
    // records that the message was cut.
    if (opens && depth >= max_message_depth) too_deep = true;
    return !(opens && depth >= max_message_depth);
  };
  // With exceptions turned off, a syntax error gives a discarded value instead of throwing.
  json parsed = json::parse(repaired.text, drop_deep, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("id")) {
    return std::unexpected(Refusal{std::nullopt, "not a bridge request"});
  }
  json& id = parsed["id"];
  if (too_deep) {
    std::optional<json> readable_id;
    // Only a primitive id is echoed back; a container id may have lost nested parts to the
    // callback.
    if (id.is_primitive()) readable_id = std::move(id);
    return std::unexpected(Refusal{std::move(readable_id), "bridge message nested deeper than " +
                                                               std::to_string(max_message_depth) + " levels"});
  }
  if (repaired.number_out_of_range) {
    return std::unexpected(Refusal{std::move(id), "bridge message holds a number out of range"});
  }
  // parsed is not const, so a missing op is inserted as null, which then fails the string check.
  const json& operation = parsed["op"];
  // A missing args field counts as an empty record; args that are present but not an object are
  // refused below.
  json args = parsed.contains("args") ? std::move(parsed["args"]) : json::object();
  if (!operation.is_string() || !args.is_object()) {
    return std::unexpected(Refusal{std::move(id), "malformed bridge request"});
  }
  return Request{.id = std::move(id), .operation = operation.get<std::string>(), .args = std::move(args)};
}

std::string to_text(const json& value) {
  // An indent of -1 gives one line of text, and with ensure_ascii false, non-ASCII text stays as
  // UTF-8 bytes.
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
  // Integers and floats both pass is_number and come back as double, so integers beyond 2^53 lose
  // precision.
  return value->get<double>();
}

}  // namespace zel::bridge
