#pragma once

#include <gio/gio.h>

#include "platform/scheme.hpp"

namespace zel::platform::gtk {

/// @brief A stream over a file span. Its asynchronous reads run on GLib's worker threads (the
/// default for a stream that cannot poll), so a large body never holds the event loop, and each
/// waits for the loop to turn idle, so memory stays flat however slowly the page takes the body.
[[nodiscard]] GInputStream* file_span_stream_new(FileSpan span);

}  // namespace zel::platform::gtk
