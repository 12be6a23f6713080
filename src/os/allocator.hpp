#pragma once

namespace zel::os {

/// @brief Every request of the two origins allocates a fresh body, up to a few MB. By default glibc
/// hands such blocks back to the kernel when they are freed, and the next request faults every page
/// in again; this keeps them in the heap for reuse.
void keep_freed_response_memory();

}  // namespace zel::os
