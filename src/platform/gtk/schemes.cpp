/*
 * Connects a LocalOrigin's handler to WebKit's custom URI schemes. register_origin gives WebKit a
 * heap copy of the handler, and WebKit calls answer for each request. answer turns the WebKit
 * request into a Request, runs the handler synchronously, and passes the Response to finish, which
 * builds a WebKitURISchemeResponse. A string body is handed over in memory without copying; a
 * FileSpan body becomes a stream that reads the file only as WebKit pulls bytes.
 */
#include "platform/gtk/schemes.hpp"

#include <libsoup/soup.h>

#include "platform/gtk/file_span_stream.hpp"

namespace zel::platform::gtk {
namespace {

Request request_of(WebKitURISchemeRequest* scheme_request) {
  // Method and headers start empty and are filled only when WebKit supplies them; the designated
  // `.method = {}` overrides Request's "GET" default, so an absent method stays an empty string.
  Request request{.url = webkit_uri_scheme_request_get_uri(scheme_request), .method = {}, .headers = {}};
  if (const char* method = webkit_uri_scheme_request_get_http_method(scheme_request)) request.method = method;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(scheme_request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer target) {
          // Each header line becomes its own pair in WebKit's order, so a repeated name gives
          // several pairs.
          static_cast<Headers*>(target)->emplace_back(name, value);
        },
        &request.headers);
  }
  return request;
}

GInputStream* bytes_stream(std::string body) {
  // The string moves to the heap so its buffer stays in place for the GBytes; the free function
  // deletes it when the last reference to the bytes goes.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The memory stream keeps its own reference to the bytes, so this one is released at once.
  g_bytes_unref(bytes);
  return stream;
}

GInputStream* body_stream(Body body) {
  if (auto* bytes = std::get_if<std::string>(&body)) return bytes_stream(std::move(*bytes));
  return file_span_stream_new(std::move(std::get<FileSpan>(body)));
}

void finish(WebKitURISchemeRequest* scheme_request, Response response) {
  // The length is taken before the next line moves the body out of the variant that body_length
  // reads.
  const auto length = static_cast<gint64>(response.body_length());
  GInputStream* stream = body_stream(std::move(response.body));
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // The header lookup ignores case; the value is copied into a std::string because the string_view
  // need not end in a NUL.
  if (auto type = response.header("Content-Type")) webkit_uri_scheme_response_set_content_type(answer, std::string(*type).c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(scheme_request, answer);
  // Once the request is finished, the references taken here to the response and the stream are
  // dropped.
  g_object_unref(answer);
  g_object_unref(stream);
}

void answer(WebKitURISchemeRequest* scheme_request, gpointer handler) {
  // `handler` is the SchemeHandler registered with the scheme; its return value finishes the
  // request before answer returns.
  finish(scheme_request, (*static_cast<SchemeHandler*>(handler))(request_of(scheme_request)));
}

}  // namespace

void register_origin(WebKitWebContext* context, const LocalOrigin& origin) {
  // Each registration owns its own copy of the handler, deleted through the destroy callback
  // WebKit is given.
  webkit_web_context_register_uri_scheme(context, origin.scheme.c_str(), answer, new SchemeHandler(origin.handler),
                                         [](gpointer p) { delete static_cast<SchemeHandler*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Both flags are set by scheme name, so they hold for every URL under this scheme, not only this
  // origin.
  webkit_security_manager_register_uri_scheme_as_secure(security, origin.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, origin.scheme.c_str());
}

}  // namespace zel::platform::gtk
