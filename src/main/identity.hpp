#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zel::identity {

inline constexpr std::string_view product_name = "Zel Container";
inline constexpr std::string_view version = "2.0.0";
/// @brief Names the application's folder in the user's data folder.
inline constexpr std::string_view identifier = "dev.zel.container";

inline constexpr std::string_view app_scheme = "zel";
inline constexpr std::string_view data_scheme = "zel-data";
/// @brief Local apps' own origins: one host per app (see appfiles/app_host.hpp).
inline constexpr std::string_view app_files_scheme = "zel-app";
inline constexpr std::string_view host = "localhost";

inline constexpr int icon_size = 16;

/// @brief The window icon: a white "Z" on a rounded blue square, RGBA.
consteval std::array<std::uint8_t, icon_size * icon_size * 4> window_icon() {
  std::array<std::uint8_t, icon_size * icon_size * 4> pixels{};
  const auto in_z = [](int x, int y) {
    if (x < 3 || x > 12 || y < 3 || y > 12) return false;
    if (y <= 4 || y >= 11) return true;
    const int diagonal = 15 - y;  // from the top right to the bottom left
    return x == diagonal || x == diagonal + 1;
  };
  const auto in_square = [](int x, int y) {
    const bool corner = (x == 0 || x == icon_size - 1) && (y == 0 || y == icon_size - 1);
    return !corner;
  };
  for (int y = 0; y < icon_size; ++y) {
    for (int x = 0; x < icon_size; ++x) {
      const std::size_t at = static_cast<std::size_t>((y * icon_size + x) * 4);
      const bool white = in_z(x, y);
      pixels[at + 0] = white ? 0xFF : 0x1E;
      pixels[at + 1] = white ? 0xFF : 0x6F;
      pixels[at + 2] = white ? 0xFF : 0xD9;
      pixels[at + 3] = in_square(x, y) ? 0xFF : 0x00;
    }
  }
  return pixels;
}

}  // namespace zel::identity
