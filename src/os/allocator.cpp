#include "os/allocator.hpp"

#include <malloc.h>

namespace zel::os {

void keep_freed_response_memory() {
  constexpr int largest_heap_block = 16 << 20;  // bigger blocks still get their own mapping
  constexpr int kept_free_memory = 64 << 20;
  mallopt(M_MMAP_THRESHOLD, largest_heap_block);
  mallopt(M_TRIM_THRESHOLD, kept_free_memory);
}

}  // namespace zel::os
