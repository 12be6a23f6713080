#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zel::files {

enum class ScopeError { traversal, outside };

/// @brief The folder that the page's file access is confined to, with everything below it.
class PathScope {
 public:
  /// @brief Links on the way to `root` are resolved now; the root itself may not exist yet.
  explicit PathScope(std::filesystem::path root);

  /// @brief The path to operate on (backslashes read as "/", links resolved), or why it is refused:
  /// a ".." component, or a place outside the root.
  [[nodiscard]] std::expected<std::filesystem::path, ScopeError> check(std::string_view path) const;

  /// @brief The part of `path` (with "/" separators) after the root as spelled, when it starts so and
  /// has no ".." component; links are not looked at, so the caller must open it beneath the root.
  [[nodiscard]] std::optional<std::string_view> below_root(std::string_view path) const;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path resolved_root_;
};

/// @brief The path with every backslash read as a "/" separator.
[[nodiscard]] std::string with_forward_slashes(std::string_view path);

}  // namespace zel::files
