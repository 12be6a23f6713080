/*
 * Tests the bridge protocol. parse_request turns a page message into a Request, or into a Refusal
 * that keeps the id when the id can be read. reply_message and event_message build the outgoing
 * JSON, and the typed argument readers name the argument that is missing or of the wrong type.
 * Parsing is checked for message shape, for unusual text and numbers, and for nesting depth.
 */
#include "bridge/protocol.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

namespace zel::bridge {

// Defined in zel::bridge so that EXPECT_EQ and gtest's printer find these by argument-dependent
// lookup when they compare std::expected values.
bool operator==(const Request& a, const Request& b) {
  return a.id == b.id && a.operation == b.operation && a.args == b.args;
}

void PrintTo(const Request& request, std::ostream* out) {
  *out << "{id " << request.id.dump() << ", op '" << request.operation << "', args " << request.args.dump() << "}";
}

bool operator==(const Refusal& a, const Refusal& b) { return a.id == b.id && a.reason == b.reason; }

// A refusal without an id prints "none", which keeps it apart from one whose id is JSON null.
void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << "{refused, id " << (refusal.id ? refusal.id->dump() : "none") << ": " << refusal.reason << "}";
}

namespace {

using Parsed = std::expected<Request, Refusal>;

struct ParseCase {
  std::string message;
  Parsed parsed;
};

// Lets a table row hold the refused side of the expected result next to rows holding a Request.
std::unexpected<Refusal> refused(std::optional<json> id, std::string reason) {
  return std::unexpected(Refusal{std::move(id), std::move(reason)});
}

// Wraps inner in depth copies of open and close; for example nested("[", "1", "]", 2) gives [[1]].
std::string nested(std::string_view open, std::string_view inner, std::string_view close, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
  // A success yields "no error", so an argument that was wrongly accepted shows up as a readable
  // mismatch against the expected message.
  return result ? "no error" : result.error();
}

TEST(ParseRequest, ReadsIdOperationAndArguments) {
  // A missing args becomes an empty object and a null id is kept. A bad op or bad args is refused
  // with the id. A message with no id, one that is not an object, and one that is not valid JSON
  // are each refused with no id.
  const ParseCase cases[] = {
      {R"({"id":7,"op":"exists","args":{"path":"/a"}})", Request{7, "exists", {{"path", "/a"}}}},
      {R"({"id":"r-1","op":"center"})", Request{"r-1", "center", json::object()}},
      {R"({"id":null,"op":"center","args":{}})", Request{nullptr, "center", json::object()}},
      {R"({"id":8,"args":{}})", refused(8, "malformed bridge request")},
      {R"({"id":9,"op":42,"args":{}})", refused(9, "malformed bridge request")},
      {R"({"id":10,"op":"exists","args":["/a"]})", refused(10, "malformed bridge request")},
      {R"({"op":"exists","args":{"path":"/a"}})", refused(std::nullopt, "not a bridge request")},
      {R"([7,"exists"])", refused(std::nullopt, "not a bridge request")},
      {R"({"id":7,"op":)", refused(std::nullopt, "not a bridge request")},
      {"", refused(std::nullopt, "not a bridge request")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(parse_request(c.message), c.parsed);
  }
}

TEST(ParseRequest, ReadsUnusualTextLeniently) {
  // Lone or reversed surrogate escapes and each invalid UTF-8 byte become U+FFFD, and an escaped
  // backslash keeps the text after it literal. An underflowing number reads as 0 and a long
  // integer as the nearest double, but an overflowing number is refused. When the id itself
  // overflows, the refusal carries a null id rather than none.
  const ParseCase cases[] = {
      {R"({"id":1,"op":"w","args":{"text":"a\uD800b"}})", Request{1, "w", {{"text", "a\uFFFDb"}}}},
      {R"({"id":2,"op":"w","args":{"text":"\udc00\ud83d"}})", Request{2, "w", {{"text", "\uFFFD\uFFFD"}}}},
      {R"({"id":3,"op":"w","args":{"text":"\ud83d\ude00 \\uD800"}})",
       Request{3, "w", {{"text", "\U0001F600 \\uD800"}}}},
      {"{\"id\":4,\"op\":\"w\",\"args\":{\"text\":\"a\xED\xA0\x80" "b\xFF\"}}",
       Request{4, "w", {{"text", "a\uFFFD\uFFFD\uFFFDb\uFFFD"}}}},
      {R"({"id":5,"op":"set-size","args":{"width":1e-400,"height":123456789012345678901234567890}})",
       Request{5, "set-size", {{"width", 0.0}, {"height", 1.2345678901234568e29}}}},
      {R"({"id":6,"op":"set-size","args":{"width":1e400,"height":1}})",
       refused(6, "bridge message holds a number out of range")},
      {R"({"id":"n","op":"w","args":{"v":[-1E+999]}})", refused("n", "bridge message holds a number out of range")},
      {R"({"id":1e400,"op":"center"})", refused(nullptr, "bridge message holds a number out of range")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(parse_request(c.message), c.parsed);
  }
}

TEST(ParseRequest, RefusesDeepNestingAndAnswersWhenTheIdIsReadable) {
  const std::string depth_error = "bridge message nested deeper than " + std::to_string(max_message_depth) + " levels";
  // The depth error names the id when it can be read, even when the id comes after the deep part,
  // and has no id when the id is itself the deep part. A deep top-level array is refused first as
  // not a request. In the last row, the two enclosing objects plus max_message_depth - 2 arrays
  // reach exactly the limit, which is accepted.
  const ParseCase cases[] = {
      {R"({"id":"a","op":"w","args":{"v":)" + nested("[", "1", "]", 100000) + "}}", refused("a", depth_error)},
      {R"({"op":"w","args":{"v":)" + nested("{\"k\":", "1", "}", 100000) + R"(},"id":7})", refused(7, depth_error)},
      {R"({"id":)" + nested("[", "", "]", 100000) + R"(,"op":"w"})", refused(std::nullopt, depth_error)},
      {nested("[", "", "]", 100000), refused(std::nullopt, "not a bridge request")},
      {R"({"id":"b","op":"w","args":{"v":)" + nested("[", "1", "]", max_message_depth - 2) + "}}",
       Request{"b", "w", {{"v", json::parse(nested("[", "1", "]", max_message_depth - 2))}}}},
  };
  for (const auto& c : cases) {
    // These messages run to hundreds of kilobytes, so only their start goes into the trace.
    SCOPED_TRACE(c.message.substr(0, 60));
    EXPECT_EQ(parse_request(c.message), c.parsed);
  }
}

TEST(Messages, CarryTheResultOrTheError) {
  EXPECT_EQ(json::parse(reply_message(3, json{{"a", 1}})),
            json({{"kind", "reply"}, {"id", 3}, {"ok", true}, {"value", {{"a", 1}}}}));
  EXPECT_EQ(json::parse(reply_message("x", std::unexpected("no such file"))),
            json({{"kind", "reply"}, {"id", "x"}, {"ok", false}, {"error", "no such file"}}));
  EXPECT_EQ(json::parse(event_message("zel:toggleSpan", nullptr)),
            json({{"kind", "event"}, {"event", "zel:toggleSpan"}, {"payload", nullptr}}));
}

TEST(Messages, ReplaceInvalidUtf8InsteadOfFailing) {
  // to_text replaces the invalid byte with the UTF-8 form of U+FFFD instead of throwing, and
  // reply_message does the same for its error text.
  const std::string text = to_text(json{{"name", "bad \xFF byte"}});
  EXPECT_EQ(json::parse(text)["name"], "bad \xEF\xBF\xBD byte");
  EXPECT_NO_THROW(std::ignore = reply_message(1, std::unexpected("failed `\xC0`")));
}

TEST(Arguments, ReadTypedValuesAndNameTheMissingOne) {
  const json args = {{"path", "/a"}, {"recursive", true}, {"width", 640.5}, {"count", 3}};
  EXPECT_EQ(string_argument(args, "path"), "/a");
  EXPECT_EQ(bool_argument(args, "recursive"), true);
  EXPECT_EQ(number_argument(args, "width"), 640.5);
  EXPECT_EQ(number_argument(args, "count"), 3.0);

  // A value of the wrong type and a missing key give the same message, naming the argument.
  const std::pair<std::string, std::string> errors[] = {
      {error_of(string_argument(args, "recursive")), "argument `recursive` must be a string"},
      {error_of(string_argument(args, "contents")), "argument `contents` must be a string"},
      {error_of(bool_argument(args, "path")), "argument `path` must be a boolean"},
      {error_of(number_argument(args, "path")), "argument `path` must be a number"},
      {error_of(number_argument(json::object(), "x")), "argument `x` must be a number"},
  };
  for (const auto& [error, expected] : errors) EXPECT_EQ(error, expected);
}

}  // namespace
}  // namespace zel::bridge
