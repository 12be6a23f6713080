/*
 * Installs the web view's navigation policy and file-drop handling. `on_decide_policy` receives a
 * heap copy of `PageRules` owned by the signal connection. It refuses new windows, navigations to
 * a data-only scheme, and top-frame responses outside the app origin; everything else returns
 * FALSE so WebKit decides as usual. Drops are taken away from the view and received on
 * `drop_area`, where local file URIs become paths for the handler.
 */
#include "platform/gtk/page_guard.hpp"

#include <algorithm>
#include <string_view>

namespace zel::platform::gtk {
namespace {

// Frames may load other origins; only the top frame's document must stay the app page. The response
// decision is the one that tells the top frame apart.
bool replaces_app_page(WebKitResponsePolicyDecision* decision, const std::string& app_origin) {
  // Responses for sub-frames or sub-resources are never refused here.
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return false;
  const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  return !uri || !std::string_view(uri).starts_with(app_origin + "/");
}

// Navigation decisions come for documents of every frame, never for images, media or fetches.
bool shows_data_only_document(WebKitNavigationPolicyDecision* decision, const std::vector<std::string>& schemes) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri && std::ranges::any_of(schemes, [&](const std::string& scheme) {
           // Adding the colon matches the scheme exactly: "data" matches "data:text/html,…" but
           // not "database:…".
           return std::string_view(uri).starts_with(scheme + ":");
         });
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  const auto& rules = *static_cast<const PageRules*>(data);
  const bool refused =
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
      (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
       shows_data_only_document(WEBKIT_NAVIGATION_POLICY_DECISION(decision), rules.data_only_schemes)) ||
      (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE &&
       replaces_app_page(WEBKIT_RESPONSE_POLICY_DECISION(decision), rules.app_origin));
  if (refused) webkit_policy_decision_ignore(decision);
  // TRUE after ignoring tells WebKit the decision is made; FALSE leaves it to the default
  // handling.
  return refused;
}

std::vector<std::string> local_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
  for (char** uri = uris; uri && *uri; ++uri) {
    // g_filename_from_uri gives null for URIs that are not local files, so those are skipped.
    if (g_autofree char* path = g_filename_from_uri(*uri, nullptr, nullptr)) paths.emplace_back(path);
  }
  return paths;
}

void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                           gpointer handler) {
  auto paths = local_paths(data);
  // The handler is not called when nothing local was dropped.
  if (!paths.empty()) (*static_cast<const DropHandler*>(handler))(std::move(paths));
}

}  // namespace

void guard_page(WebKitWebView* view, GtkWidget* drop_area, PageRules rules, const DropHandler* on_drop) {
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new PageRules(std::move(rules)),
                        [](gpointer owned, GClosure*) { delete static_cast<PageRules*>(owned); }, GConnectFlags{});
  // Removes the view's own drop target so drops reach `drop_area` instead of the page.
  gtk_drag_dest_unset(GTK_WIDGET(view));
  gtk_drag_dest_set(drop_area, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_uri_targets(drop_area);
  // The handler is passed by pointer with no destroy notify, so the connection neither copies nor
  // frees it.
  g_signal_connect(drop_area, "drag-data-received", G_CALLBACK(on_drag_data_received),
                   const_cast<DropHandler*>(on_drop));
}

}  // namespace zel::platform::gtk
