#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.hpp"

namespace zel::testing {

inline std::vector<std::uint8_t> brotli_compress(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                             reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

/// @brief An asset table built the way the embedder builds one, from files given in the test.
class TestPage {
 public:
  void add(std::string key, std::string_view contents) {
    store(std::move(key), brotli_compress(contents), contents.size());
  }

  /// @brief A file whose blob is not Brotli, as a damaged build would leave it.
  void add_corrupt(std::string key, std::size_t stated_size) {
    store(std::move(key), std::vector<std::uint8_t>(stated_size, 0xA5), stated_size);
  }

  /// @brief The table over every file added so far.
  const assets::AssetTable& table() {
    slots_ = assets::arrange_slots(assets_);
    table_ = assets::AssetTable(slots_);
    return table_;
  }

 private:
  void store(std::string key, std::vector<std::uint8_t> blob, std::size_t size) {
    const std::string& stored_key = keys_.emplace_back(std::move(key));
    const auto& stored_blob = blobs_.emplace_back(std::move(blob));
    assets_.push_back({.key = stored_key, .compressed = stored_blob, .size = size});
  }

  // Deques keep the views in `assets_` valid as files are added.
  std::deque<std::string> keys_;
  std::deque<std::vector<std::uint8_t>> blobs_;
  std::vector<assets::Asset> assets_;
  std::vector<assets::Asset> slots_;
  assets::AssetTable table_{{}};
};

}  // namespace zel::testing
