// The Range header parser, against files of any size: every range it gives lies inside the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "datafiles/byte_range.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t file_size = 0;
  if (size < sizeof file_size) return 0;
  std::memcpy(&file_size, data, sizeof file_size);
  const std::string_view header(reinterpret_cast<const char*>(data) + sizeof file_size, size - sizeof file_size);

  const auto ranges = zel::datafiles::parse_byte_ranges(header, file_size);
  if (!ranges) return 0;
  for (const auto& range : *ranges) {
    if (range.length == 0 || range.start >= file_size || range.length > file_size - range.start) std::abort();
  }
  return 0;
}
