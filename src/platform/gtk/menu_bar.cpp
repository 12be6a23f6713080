/*
 * Builds a GTK menu bar from a menu description, with one submenu per title and one widget per
 * entry. Program items bind their shortcut into the shared accelerator group and report their id
 * through `on_item`. Standard items only show their shortcut text and report their action through
 * `on_standard`. A single `Handlers` object is owned by the bar's object data and shared by
 * pointer with every item's activate handler.
 */
#include "platform/gtk/menu_bar.hpp"

#include <cctype>
#include <memory>

namespace zel::platform::gtk {
namespace {

// Both callbacks moved into one heap object, freed when the bar is destroyed.
struct Handlers {
  ItemActivated on_item;
  StandardActivated on_standard;
};

guint keyval_of(const std::string& key) {
  if (key == "Enter") return GDK_KEY_Return;
  // A single character becomes its lowercase keyval, so "C" binds c; Shift comes only from the
  // shortcut's flags. Longer names go through GDK's key names, such as "F5".
  if (key.size() == 1) return gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(static_cast<unsigned char>(key[0]))));
  return gdk_keyval_from_name(key.c_str());
}

GdkModifierType modifiers_of(const Shortcut& shortcut) {
  int mask = 0;
  if (shortcut.control) mask |= GDK_CONTROL_MASK;
  if (shortcut.shift) mask |= GDK_SHIFT_MASK;
  // Alt is GDK's MOD1 modifier.
  if (shortcut.alt) mask |= GDK_MOD1_MASK;
  return static_cast<GdkModifierType>(mask);
}

// "Ctrl+C" → Ctrl and c, for the shortcut text shown beside a standard item.
void show_shortcut_text(GtkWidget* item, const std::string& text) {
  if (text.empty()) return;
  // Only a leading "Ctrl+" sets a modifier, and the key is whatever follows the last '+': "Ctrl+A"
  // shows Ctrl and a, "F11" shows F11 alone.
  const auto plus = text.rfind('+');
  const bool control = text.starts_with("Ctrl+");
  const std::string key = plus == std::string::npos ? text : text.substr(plus + 1);
  // Sets the label text only; no accelerator is added, so this text does not make the key fire the
  // item.
  gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), keyval_of(key),
                            control ? GDK_CONTROL_MASK : static_cast<GdkModifierType>(0));
}

// Lets the shortcut fire even while the menu bar is hidden.
gboolean always_can_activate(GtkWidget*, guint, gpointer) { return TRUE; }

GtkWidget* program_item(const ProgramItem& entry, GtkAccelGroup* accelerators, Handlers* handlers) {
  GtkWidget* item = gtk_menu_item_new_with_label(entry.label.c_str());
  const GdkModifierType modifiers = modifiers_of(entry.shortcut);
  gtk_widget_add_accelerator(item, "activate", accelerators, keyval_of(entry.shortcut.key), modifiers,
                             GTK_ACCEL_VISIBLE);
  // The keypad's Enter is the same shortcut; only the main one is shown beside the label.
  if (entry.shortcut.key == "Enter") {
    // Flags 0 keep the keypad binding out of the label while it still activates the item.
    gtk_widget_add_accelerator(item, "activate", accelerators, GDK_KEY_KP_Enter, modifiers, static_cast<GtkAccelFlags>(0));
  }
  g_signal_connect(item, "can-activate-accel", G_CALLBACK(always_can_activate), nullptr);
  auto* id = new std::string(entry.id);
  // The id copy belongs to the widget and is freed with it; the activate handler reads it back, so
  // the signal data can be the shared `Handlers` pointer.
  g_object_set_data_full(G_OBJECT(item), "zel-item-id", id, [](gpointer p) { delete static_cast<std::string*>(p); });
  g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer data) {
                     const auto* item_id = static_cast<std::string*>(g_object_get_data(G_OBJECT(self), "zel-item-id"));
                     static_cast<Handlers*>(data)->on_item(*item_id);
                   }),
                   handlers);
  return item;
}

GtkWidget* standard_item(const StandardItem& entry, Handlers* handlers) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(entry.label.c_str());
  show_shortcut_text(item, entry.shortcut_text);
  // The action enum is stored as an integer packed into the pointer and unpacked in the handler.
  g_object_set_data(G_OBJECT(item), "zel-action", GINT_TO_POINTER(static_cast<int>(entry.action)));
  g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer data) {
                     const auto action = static_cast<StandardAction>(
                         GPOINTER_TO_INT(g_object_get_data(G_OBJECT(self), "zel-action")));
                     static_cast<Handlers*>(data)->on_standard(action);
                   }),
                   handlers);
  return item;
}

GtkWidget* entry_widget(const MenuEntry& entry, GtkAccelGroup* accelerators, Handlers* handlers) {
  if (const auto* program = std::get_if<ProgramItem>(&entry)) return program_item(*program, accelerators, handlers);
  if (const auto* standard = std::get_if<StandardItem>(&entry)) return standard_item(*standard, handlers);
  // Any entry that is neither a program item nor a standard item becomes a separator.
  return gtk_separator_menu_item_new();
}

}  // namespace

GtkWidget* build_menu_bar(const MenuBar& menu, GtkAccelGroup* accelerators, ItemActivated on_item,
                          StandardActivated on_standard) {
  GtkWidget* bar = gtk_menu_bar_new();
  auto* handlers = new Handlers{std::move(on_item), std::move(on_standard)};
  // Ties the handlers' lifetime to the bar, which holds every item that points at them.
  g_object_set_data_full(G_OBJECT(bar), "zel-handlers", handlers, [](gpointer p) { delete static_cast<Handlers*>(p); });
  for (const auto& submenu : menu) {
    GtkWidget* title = gtk_menu_item_new_with_label(submenu.title.c_str());
    GtkWidget* items = gtk_menu_new();
    // Each submenu uses the same accelerator group the program items bind into.
    gtk_menu_set_accel_group(GTK_MENU(items), accelerators);
    for (const auto& entry : submenu.entries) {
      gtk_menu_shell_append(GTK_MENU_SHELL(items), entry_widget(entry, accelerators, handlers));
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), items);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
  }
  return bar;
}

}  // namespace zel::platform::gtk
