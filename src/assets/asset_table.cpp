#include "assets/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <bit>

namespace zel::assets {

const Asset* AssetTable::find(std::string_view key) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash_key(key) & mask;; i = (i + 1) & mask) {
    const Asset& slot = slots_[i];
    if (slot.key.empty()) return nullptr;
    if (slot.key == key) return &slot;
  }
}

std::vector<Asset> arrange_slots(std::span<const Asset> assets) {
  std::vector<Asset> slots(std::bit_ceil(std::max<std::size_t>(2 * assets.size(), 2)));
  const std::size_t mask = slots.size() - 1;
  for (const Asset& asset : assets) {
    std::size_t slot = hash_key(asset.key) & mask;
    while (!slots[slot].key.empty()) slot = (slot + 1) & mask;
    slots[slot] = asset;
  }
  return slots;
}

std::optional<std::string> decompress(const Asset& asset) {
  std::string bytes;
  bool ok = false;
  // The buffer holds at least asset.size bytes; the count handed to the lambda may be larger
  // (libstdc++ 12 passes the grown capacity), so it is not the size to check against.
  bytes.resize_and_overwrite(asset.size, [&](char* out, std::size_t) {
    std::size_t written = asset.size;
    ok = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &written,
                                 reinterpret_cast<std::uint8_t*>(out)) == BROTLI_DECODER_RESULT_SUCCESS &&
         written == asset.size;
    return written;
  });
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace zel::assets
