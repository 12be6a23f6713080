/*
 * Checks that an AssetTable built by the test page finds exactly the keys added to it, and that
 * decompress returns an asset's bytes only when its Brotli data and its stated size agree. Each
 * lookup goes through find, and the Asset it returns is then passed to decompress, so every hit is
 * also checked to carry the matching body.
 */
#include "assets/asset_table.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "test_page.hpp"

namespace zel::assets {
namespace {

TEST(AssetTable, FindsEveryArrangedKeyAndNothingElse) {
  for (const int count : {0, 1, 2, 3, 100}) {
    SCOPED_TRACE(count);
    zel::testing::TestPage page;
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back("/static/chunk-" + std::to_string(i) + ".js");
    for (const auto& key : keys) page.add(key, key);
    const AssetTable& table = page.table();

    // The slot count must be a power of two of at least twice the key count. With 100 keys that
    // means 256 or more slots. Even with no keys there must be at least one slot, since zero is
    // not a power of two.
    const std::size_t slots = table.slots().size();
    EXPECT_TRUE(std::has_single_bit(slots));
    EXPECT_GE(slots, 2u * keys.size());
    for (const auto& key : keys) {
      const Asset* asset = table.find(key);
      ASSERT_NE(asset, nullptr) << key;
      EXPECT_EQ(asset->key, key);
      EXPECT_EQ(decompress(*asset), key);
    }
    EXPECT_EQ(table.find("/static/chunk-missing.js"), nullptr);
    EXPECT_EQ(table.find(""), nullptr);
  }
}

TEST(AssetTable, WithoutSlotsFindsNothing) {
  // With an empty slot list there is nothing to probe, so find must report a miss rather than
  // index into an empty list.
  const AssetTable table({});
  EXPECT_EQ(table.find("/index.html"), nullptr);
}

TEST(Decompress, ReturnsTheBytesOnlyForBrotliOfTheStatedSize) {
  const std::string text(5000, 'x');
  const auto blob = zel::testing::brotli_compress(text);
  const auto empty_blob = zel::testing::brotli_compress("");
  const std::vector<std::uint8_t> garbage(64, 0xA5);

  EXPECT_EQ(decompress({.key = "/a", .compressed = blob, .size = text.size()}), text);
  EXPECT_EQ(decompress({.key = "/empty", .compressed = empty_blob, .size = 0}), "");
  // Stating one byte too few or one byte too many is enough to refuse the blob, as is cutting the
  // compressed data in half below.
  EXPECT_EQ(decompress({.key = "/a", .compressed = blob, .size = text.size() - 1}), std::nullopt);
  EXPECT_EQ(decompress({.key = "/a", .compressed = blob, .size = text.size() + 1}), std::nullopt);
  EXPECT_EQ(decompress({.key = "/a", .compressed = std::span(blob).first(blob.size() / 2), .size = text.size()}),
            std::nullopt);
  EXPECT_EQ(decompress({.key = "/a", .compressed = garbage, .size = garbage.size()}), std::nullopt);
}

}  // namespace
}  // namespace zel::assets
