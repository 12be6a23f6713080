// Hosts of the local apps' origin: a host names at most one app id, and only a usable folder name.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "appfiles/app_host.hpp"
#include "common/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view host(reinterpret_cast<const char*>(data), size);
  const auto id = zel::appfiles::app_id_of_host(host);
  if (!id) return 0;
  if (id->empty() || *id == "." || *id == ".." || id->find_first_of("/\\") != std::string_view::npos ||
      id->find('\0') != std::string_view::npos || !zel::is_valid_utf8(*id)) {
    std::abort();
  }
  return 0;
}
