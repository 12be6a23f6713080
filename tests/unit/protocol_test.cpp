#include "bridge/protocol.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

namespace zel::bridge {

bool operator==(const Request& a, const Request& b) {
  return a.id == b.id && a.operation == b.operation && a.args == b.args;
}

void PrintTo(const Request& request, std::ostream* out) {
  *out << "{id " << request.id.dump() << ", op '" << request.operation << "', args " << request.args.dump() << "}";
}

namespace {

struct ParseCase {
  std::string_view message;
  std::optional<Request> request;
};

template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
  return result ? "no error" : result.error();
}

TEST(ParseRequest, ReadsIdOperationAndArguments) {
  const ParseCase cases[] = {
      {R"({"id":7,"op":"exists","args":{"path":"/a"}})", Request{7, "exists", {{"path", "/a"}}}},
      {R"({"id":"r-1","op":"center"})", Request{"r-1", "center", json::object()}},
      {R"({"id":null,"op":"center","args":{}})", Request{nullptr, "center", json::object()}},
      {R"({"id":8,"args":{}})", Request{8, "", json::object()}},
      {R"({"id":9,"op":42,"args":{}})", Request{9, "", json::object()}},
      {R"({"id":10,"op":"exists","args":["/a"]})", Request{10, "", json::object()}},
      {R"({"op":"exists","args":{"path":"/a"}})", std::nullopt},
      {R"([7,"exists"])", std::nullopt},
      {R"({"id":7,"op":)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(parse_request(c.message), c.request);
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
