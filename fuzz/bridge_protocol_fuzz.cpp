// Bridge messages as the page could send them: parsing never throws or crashes, every request that
// carries an id can be answered, and the answer is JSON that parses again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/protocol.hpp"

using zel::bridge::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  const auto request = zel::bridge::parse_request(message);
  if (!request) return 0;
  const auto path = zel::bridge::string_argument(request->args, "path");
  const auto flag = zel::bridge::bool_argument(request->args, "recursive");
  const auto width = zel::bridge::number_argument(request->args, "width");
  const zel::bridge::OperationResult result =
      path ? zel::bridge::OperationResult(json(*path)) : std::unexpected(path.error());
  for (const std::string& text : {zel::bridge::reply_message(request->id, result),
                                  zel::bridge::reply_message(request->id, json{{"flag", flag.value_or(false)},
                                                                               {"width", width.value_or(0.0)}}),
                                  zel::bridge::event_message(request->operation, request->args)}) {
    if (json::parse(text, nullptr, false).is_discarded()) std::abort();
  }
  return 0;
}
