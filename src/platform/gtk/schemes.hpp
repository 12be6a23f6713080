#pragma once

#include <webkit2/webkit2.h>

#include "platform/application.hpp"

namespace zel::platform::gtk {

/// @brief Answers the origin's requests in-process; registered as a secure, CORS-enabled scheme.
void register_origin(WebKitWebContext* context, const LocalOrigin& origin);

}  // namespace zel::platform::gtk
