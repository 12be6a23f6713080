/*
 * Runs the program on GTK and WebKitGTK. A web context keeps its data in the given folder,
 * registers the local origins and sandboxes the web processes, and one window shows a menu bar
 * above the web view. A Session ties the settings, the window and the reload backoff together and
 * is the user data of every signal, so it must outlive the loop. Bridge messages from the relay
 * script, which runs in its own world, are passed on only while the app page is shown. A dead web
 * process leads to a delayed reload.
 */
#include "platform/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <iostream>
#include <memory>

#include "platform/gtk/capture.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/menu_bar.hpp"
#include "platform/gtk/page_guard.hpp"
#include "platform/gtk/sandbox.hpp"
#include "platform/gtk/schemes.hpp"
#include "platform/reload_backoff.hpp"

namespace zel::platform {
namespace {

// The relay script runs in this named world, apart from the page's scripts, and the message
// handler is registered only there.
constexpr const char* bridge_world = "zel-bridge";
constexpr const char* bridge_handler = "zel";

struct Session {
  ApplicationSettings settings;
  std::unique_ptr<gtk::GtkHostWindow> window;
  ReloadBackoff reload_backoff;
  // The page guard receives a pointer to this member, so the Session must not move once
  // create_window has run.
  gtk::DropHandler on_drop = [this](std::vector<std::string> paths) {
    if (settings.hooks.on_file_drop) settings.hooks.on_file_drop(*window, std::move(paths));
  };
};

WebKitWebContext* create_context(const ApplicationSettings& settings) {
  // Website data and cache share one folder.
  const std::string folder = settings.web_view.data_folder.string();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", folder.c_str(),
                                                                   "base-cache-directory", folder.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  gtk::sandbox_web_processes(context);
  for (const auto& origin : settings.web_view.origins) gtk::register_origin(context, origin);
  return context;
}

void add_page_scripts(WebKitUserContentManager* content, const WebViewSettings& web_view) {
  const std::string app_pages = web_view.origins.front().origin() + "/*";
  const char* allow[] = {app_pages.c_str(), nullptr};
  WebKitUserScript* page = webkit_user_script_new(web_view.page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      web_view.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      bridge_world, allow, nullptr);
  webkit_user_content_manager_add_script(content, page);
  webkit_user_content_manager_add_script(content, relay);
  webkit_user_script_unref(page);
  webkit_user_script_unref(relay);
}

bool shows_app_page(WebKitWebView* view, const std::string& app_origin) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri && std::string_view(uri).starts_with(app_origin + "/");
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* session = static_cast<Session*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Messages that are not strings are dropped.
  if (!jsc_value_is_string(value)) return;
  // The relay only runs in the app page; this also holds when a page is mid-navigation.
  if (!shows_app_page(session->window->view(), session->settings.web_view.origins.front().origin())) return;
  g_autofree char* text = jsc_value_to_string(value);
  session->settings.hooks.on_page_message(*session->window, text);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  // The backoff is given the time of each death and returns how long to wait.
  const auto delay = static_cast<Session*>(data)->reload_backoff.after_death(ReloadBackoff::Clock::now());
  std::cerr << "zel-container: the web process " << (reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "ended")
            << "; reloading the page in " << delay.count() << " s" << std::endl;
  // The view is reloaded once after the delay; G_SOURCE_REMOVE keeps the timer from repeating.
  g_timeout_add_seconds(static_cast<guint>(delay.count()), +[](gpointer web_view) {
    webkit_web_view_reload(WEBKIT_WEB_VIEW(web_view));
    return G_SOURCE_REMOVE;
  }, view);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* session = static_cast<Session*>(data);
  // Commit is the point where the new document replaces the old one, so the hook fires once per
  // document.
  if (event == WEBKIT_LOAD_COMMITTED && session->settings.hooks.on_page_load) {
    session->settings.hooks.on_page_load(*session->window);
  }
}

void on_standard_action(Window& window, StandardAction action) {
  switch (action) {
    case StandardAction::quit: return window.quit();
    case StandardAction::undo: return window.edit(EditCommand::undo);
    case StandardAction::redo: return window.edit(EditCommand::redo);
    case StandardAction::copy: return window.edit(EditCommand::copy);
    case StandardAction::cut: return window.edit(EditCommand::cut);
    case StandardAction::paste: return window.edit(EditCommand::paste);
    case StandardAction::select_all: return window.edit(EditCommand::select_all);
  }
}

WebKitWebView* create_web_view(Session& session, WebKitWebContext* context) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_page_scripts(content, session.settings.web_view);
  // The handler is registered only in the bridge's world, so only the relay can post to it; the
  // page's own world cannot.
  webkit_user_content_manager_register_script_message_handler_in_world(content, bridge_handler, bridge_world);
  g_signal_connect(content, (std::string("script-message-received::") + bridge_handler).c_str(),
                   G_CALLBACK(on_script_message), &session);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &session);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &session);
  gtk::allow_app_camera(view, session.settings.web_view.origins.front().origin());
  return view;
}

gtk::PageRules page_rules(const WebViewSettings& web_view) {
  // Each origin with shows_documents false adds its scheme to the guard's data-only list.
  gtk::PageRules rules{.app_origin = web_view.origins.front().origin(), .data_only_schemes = {}};
  for (const auto& origin : web_view.origins) {
    if (!origin.shows_documents) rules.data_only_schemes.push_back(origin.scheme);
  }
  return rules;
}

void set_icon(GtkWindow* window, const Icon& icon) {
  // Buffers of the wrong size are skipped: a 16-pixel icon needs exactly 1024 bytes.
  if (icon.rgba.size() != static_cast<std::size_t>(icon.size * icon.size * 4)) return;
  // The pixbuf reads the caller's pixels in place, with no destroy callback, so they must outlive
  // the window; each row is size * 4 bytes.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.size, icon.size,
                                               icon.size * 4, nullptr, nullptr);
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
}

// The page starts loading before the rest of the window is built: the web and network processes
// take longest to start, and they start with the load.
void create_window(Session& session, WebKitWebContext* context) {
  const auto& settings = session.settings;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  WebKitWebView* view = create_web_view(session, context);
  // The guard is installed before the load starts, so its rules also cover the first page.
  gtk::guard_page(view, window, page_rules(settings.web_view), &session.on_drop);
  webkit_web_view_load_uri(view, settings.web_view.start_url.c_str());

  gtk_window_set_title(GTK_WINDOW(window), settings.window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), settings.window.width, settings.window.height);
  gtk_window_set_resizable(GTK_WINDOW(window), settings.window.resizable);
  set_icon(GTK_WINDOW(window), settings.window.icon);

  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window), accelerators);
  GtkWidget* menu_bar = gtk::build_menu_bar(
      settings.menu, accelerators,
      [&session](const std::string& id) { session.settings.hooks.on_menu_item(*session.window, id); },
      [&session](StandardAction action) { on_standard_action(*session.window, action); });
  g_object_unref(accelerators);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), menu_bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);
  // Closing the window ends gtk_main, and run then goes on to the stop steps.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // Handlers that use session.window rely on it being set; it is set here, before the loop starts.
  session.window = std::make_unique<gtk::GtkHostWindow>(window, menu_bar, view, bridge_world);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
}

// Without the DMABUF renderer nothing in the window draws with GDK's GL, so GDK need not load the GL
// driver while it opens the display. Programs opened from the shell get the environment as it was.
bool init_gtk() {
  // GL is turned off only when the DMABUF renderer is not set to "0" and the user has not set
  // GDK_GL.
  const bool skip_gl = g_strcmp0(g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "0") != 0 && !g_getenv("GDK_GL");
  if (skip_gl) g_setenv("GDK_GL", "disable", TRUE);
  const bool opened = gtk_init_check(nullptr, nullptr);
  if (skip_gl) g_unsetenv("GDK_GL");
  return opened;
}

}  // namespace

std::expected<void, std::string> run(ApplicationSettings settings) {
  // Less memory and an earlier first paint, with the same rendering (measured on these machines).
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_set_prgname(settings.identifier.c_str());
  g_set_application_name(settings.name.c_str());
  gtk::SandboxTrial sandbox_trial;  // runs while GTK opens the display
  if (!init_gtk()) return std::unexpected("cannot open the display");
  // Checked here because origins.front() is used throughout as the app origin.
  if (settings.web_view.origins.empty()) return std::unexpected("no app origin to show");
  // A failed sandbox trial ends the run with its error.
  if (auto sandbox = sandbox_trial.result(); !sandbox) return sandbox;

  // The Session lives on this frame for the whole loop, and its address is handed to the signals
  // and the drop handler.
  Session session{std::move(settings), nullptr, {}};
  WebKitWebContext* context = create_context(session.settings);
  create_window(session, context);
  if (session.settings.hooks.on_start) session.settings.hooks.on_start(*session.window);
  gtk_main();
  // The window is marked as done with the loop before on_stop runs; the context is released only
  // after the hook.
  session.window->mark_loop_ended();
  if (session.settings.hooks.on_stop) session.settings.hooks.on_stop(*session.window);
  g_object_unref(context);
  return {};
}

}  // namespace zel::platform
