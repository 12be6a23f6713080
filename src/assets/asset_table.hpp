#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::assets {

/// @brief One embedded file: its key ("/index.html") and its Brotli-compressed bytes.
struct Asset {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;  // decompressed
};

/// @brief FNV-1a; the embedder places assets with the same hash that lookups use.
constexpr std::uint64_t hash_key(std::string_view key) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

/// @brief A read-only open-addressing table built at compile time. Its slot count is a power of
/// two at least twice the number of assets, so a lookup probes a few slots at most.
class AssetTable {
 public:
  explicit AssetTable(std::span<const Asset> slots) : slots_(slots) {}

  [[nodiscard]] const Asset* find(std::string_view key) const;
  [[nodiscard]] std::span<const Asset> slots() const { return slots_; }

 private:
  std::span<const Asset> slots_;
};

/// @brief Lays `assets` out in the slots that AssetTable probes; empty slots have an empty key.
[[nodiscard]] std::vector<Asset> arrange_slots(std::span<const Asset> assets);

/// @brief The decompressed bytes, or nothing when the blob is not valid Brotli of the stated size.
[[nodiscard]] std::optional<std::string> decompress(const Asset& asset);

/// @brief The page compiled into this executable.
const AssetTable& embedded_page();

}  // namespace zel::assets
