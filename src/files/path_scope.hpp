#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/descriptor.hpp"

namespace zel::files {

/// @brief Why a path leads to no place: a ".." component, a place outside the root, a text that is no
/// path (a NUL byte, longer than the system takes), or a system error on the way inside the root.
enum class ScopeError { traversal, outside, invalid, unreachable };

struct PlaceError {
  ScopeError reason;
  int system_error = 0;  // errno, for `unreachable`
  friend bool operator==(const PlaceError&, const PlaceError&) = default;
};

/// @brief A place inside the root, held by a descriptor of the folder that contains it, so that links
/// changed after the walk cannot move it: use it only through the `*at` calls, never following a
/// link in `name`.
struct Place {
  Descriptor folder;  // opened with O_PATH
  std::string name;   // "." for the root itself
  [[nodiscard]] bool is_root() const { return name == "."; }
};

enum class MissingFolders { fail, create };

/// @brief The folder that the page's file access is confined to, with everything below it.
class PathScope {
 public:
  /// @brief The root need not exist yet; nothing is inside the scope while it does not.
  explicit PathScope(std::filesystem::path root) : root_(std::move(root)) {}

  /// @brief Walks an absolute path (backslashes read as "/") one component at a time through
  /// descriptors, following links as the system would, and answers the place it names when the walk
  /// ends below the root (a link may leave the root and come back). With `MissingFolders::create`,
  /// missing folders on the way below the root are made (0700).
  [[nodiscard]] std::expected<Place, PlaceError> locate(std::string_view path,
                                                        MissingFolders missing = MissingFolders::fail) const;

  /// @brief The part of `path` (with "/" separators) after the root as spelled, when it starts so and
  /// has no ".." component; links are not looked at, so the caller must open it beneath the root.
  [[nodiscard]] std::optional<std::string_view> below_root(std::string_view path) const;

  /// @brief How a message names the path: relative to the root when it lies below the root as
  /// spelled ("." for the root), so that no message tells where the root is; as given otherwise.
  [[nodiscard]] std::string shown(std::string_view path) const;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

/// @brief The path with every backslash read as a "/" separator.
[[nodiscard]] std::string with_forward_slashes(std::string_view path);

}  // namespace zel::files
