// The floor for start-up: a GTK window filled by a WebKitWebView that loads an empty page from a
// custom scheme in memory. The page's load event time (epoch ms, the same JavaScript timestamp the
// shell's start-up page takes) is written to the file named by the first argument; the time two
// animation frames later (painted), to the file named by the second, if given.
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

void write_time(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer out_path) {
  g_autofree char* at = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  g_file_set_contents(static_cast<const char*>(out_path), at, -1, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: bare_webview <file for the load event time> [file for the painted time]\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", serve_page, nullptr, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "loaded");
  g_signal_connect(content, "script-message-received::loaded", G_CALLBACK(write_time), argv[1]);
  webkit_user_content_manager_register_script_message_handler(content, "painted");
  if (argc == 3) g_signal_connect(content, "script-message-received::painted", G_CALLBACK(write_time), argv[2]);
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
