#include "files/path_scope.hpp"

#include <algorithm>
#include <ranges>

namespace zel::files {
namespace fs = std::filesystem;
namespace {

bool has_parent_component(const fs::path& path) {
  return std::ranges::any_of(path, [](const fs::path& part) { return part == ".."; });
}

// Canonical form of the deepest existing ancestor plus the rest, so a link anywhere on the way is
// followed before the containment test, also for a path that does not exist yet.
std::optional<fs::path> resolve(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  if (error) return std::nullopt;
  return resolved;
}

bool is_within(const fs::path& path, const fs::path& root) {
  const std::string inside = path.native();
  std::string prefix = root.native();
  if (inside == prefix) return true;
  if (!prefix.ends_with('/')) prefix += '/';
  return inside.starts_with(prefix);
}

}  // namespace

std::string with_forward_slashes(std::string_view path) {
  std::string text(path);
  std::ranges::replace(text, '\\', '/');
  return text;
}

std::expected<fs::path, ScopeError> PathScope::check(std::string_view requested) const {
  const fs::path path = with_forward_slashes(requested);
  if (has_parent_component(path)) return std::unexpected(ScopeError::traversal);
  if (!path.is_absolute()) return std::unexpected(ScopeError::outside);
  const auto resolved = resolve(path);
  const auto root = resolve(root_);
  if (!resolved || !root || !is_within(*resolved, *root)) return std::unexpected(ScopeError::outside);
  return *resolved;
}

}  // namespace zel::files
