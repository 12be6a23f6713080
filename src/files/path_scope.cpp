#include "files/path_scope.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ranges>

namespace zel::files {
namespace fs = std::filesystem;
namespace {

bool has_parent_component(std::string_view path) {
  return std::ranges::any_of(std::views::split(path, '/'),
                             [](auto part) { return std::string_view(part.begin(), part.end()) == ".."; });
}

// Canonical form of the deepest existing ancestor plus the rest, so a link anywhere on the way is
// followed before the containment test, also for a path that does not exist yet. realpath answers
// existing paths in one call, several times faster than the general walk.
std::optional<fs::path> resolve(const fs::path& path) {
  if (const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), std::free); real) {
    return fs::path(real.get());
  }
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

PathScope::PathScope(fs::path root) : root_(std::move(root)), resolved_root_(resolve(root_).value_or(root_)) {}

std::expected<fs::path, ScopeError> PathScope::check(std::string_view requested) const {
  const fs::path path = with_forward_slashes(requested);
  if (has_parent_component(path.native())) return std::unexpected(ScopeError::traversal);
  if (!path.is_absolute()) return std::unexpected(ScopeError::outside);
  const auto resolved = resolve(path);
  if (!resolved || !is_within(*resolved, resolved_root_)) return std::unexpected(ScopeError::outside);
  return *resolved;
}

std::optional<std::string_view> PathScope::below_root(std::string_view path) const {
  std::string_view root = root_.native();
  while (root.size() > 1 && root.ends_with('/')) root.remove_suffix(1);
  if (!path.starts_with(root) || path.size() <= root.size() + 1 || path[root.size()] != '/') return std::nullopt;
  const std::string_view rest = path.substr(root.size() + 1);
  if (has_parent_component(rest)) return std::nullopt;
  return rest;
}

}  // namespace zel::files
