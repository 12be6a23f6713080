// The floor for start-up: a GTK window filled by a WebKitWebView that loads an empty page from a
// custom scheme in memory. The page's load event time (epoch ms, the same JavaScript timestamp the
// shell's start-up page takes) is written to the file named by the first argument; the time two
// animation frames later (painted), to the file named by the second, if given.
// Given a folder and a script as well, the window loads the folder's index.html from the custom scheme
// instead (its files read as asked) with the script added before the page's own; the script posts the
// painted time to the message handler "painted".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

constexpr char page[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><script>"
    "const now = () => (performance.timeOrigin + performance.now()).toFixed(1);"
    "addEventListener('load', () => {"
    "  webkit.messageHandlers.loaded.postMessage(now());"
    "  requestAnimationFrame(() => requestAnimationFrame(() => webkit.messageHandlers.painted.postMessage(now())));"
    "});"
    "</script></head><body></body></html>";

void serve_page(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
  g_object_unref(stream);
}

const char* content_type(const std::string& path) {
  if (g_str_has_suffix(path.c_str(), ".html")) return "text/html";
  if (g_str_has_suffix(path.c_str(), ".js")) return "text/javascript";
  if (g_str_has_suffix(path.c_str(), ".css")) return "text/css";
  return "application/octet-stream";
}

// A benchmark's own build output, so the path is taken as it comes.
void serve_folder(WebKitURISchemeRequest* request, gpointer folder) {
  const std::string path = static_cast<const char*>(folder) + std::string(webkit_uri_scheme_request_get_path(request));
  char* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), content_type(path));
  g_object_unref(stream);
}

void write_time(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer out_path) {
  g_autofree char* at = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  g_file_set_contents(static_cast<const char*>(out_path), at, -1, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: bare_webview <file for the load event time> [file for the painted time "
                         "[page folder, script posting the painted time]]\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (argc == 5) {
    g_autofree char* script = nullptr;
    if (!g_file_get_contents(argv[4], &script, nullptr, nullptr)) {
      std::fprintf(stderr, "bare_webview: cannot read %s\n", argv[4]);
      return 1;
    }
    webkit_web_context_register_uri_scheme(context, "bare", serve_folder, argv[3], nullptr);
    WebKitUserScript* recorder = webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, recorder);
    webkit_user_script_unref(recorder);
    // As the shell registers its own origin; the page's module scripts are loaded in CORS mode.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
  } else {
    webkit_web_context_register_uri_scheme(context, "bare", serve_page, nullptr, nullptr);
  }

  webkit_user_content_manager_register_script_message_handler(content, "loaded");
  g_signal_connect(content, "script-message-received::loaded", G_CALLBACK(write_time), argv[1]);
  webkit_user_content_manager_register_script_message_handler(content, "painted");
  if (argc >= 3) g_signal_connect(content, "script-message-received::painted", G_CALLBACK(write_time), argv[2]);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, nullptr));
  g_object_unref(content);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
  gtk_main();
}
