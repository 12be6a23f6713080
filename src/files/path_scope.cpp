/*
 * Confines paths to a root folder by resolving them in user space through descriptors. locate
 * checks the text, then runs a Walk that opens each component below the previous folder without
 * following links, puts each link's target in front of the remaining components and keeps the
 * chain of open folders. The walk is inside while the root's device and inode appear on that
 * chain. The answer is a Place: the descriptor of the containing folder and one name. below_root
 * and shown only compare spellings and open nothing.
 */
#include "files/path_scope.hpp"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <ranges>
#include <vector>

namespace zel::files {
namespace {

constexpr int max_links = 40;  // the kernel's own limit for one path

// Empty components from repeated slashes and "." are dropped while ".." is kept for the walk to
// apply: "/a//./b/.." gives a, b, "..".
std::deque<std::string> components(std::string_view path) {
  std::deque<std::string> parts;
  for (const auto part : std::views::split(path, '/')) {
    const std::string_view name(part.begin(), part.end());
    if (!name.empty() && name != ".") parts.emplace_back(name);
  }
  return parts;
}

bool has_parent_component(std::string_view path) {
  return std::ranges::any_of(std::views::split(path, '/'),
                             [](auto part) { return std::string_view(part.begin(), part.end()) == ".."; });
}

// Device and inode name a folder whatever spelling or link led to it, so the root is recognised
// however it was reached.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const Identity&, const Identity&) = default;
};

std::optional<Identity> identity_of(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return Identity{info.st_dev, info.st_ino};
}

// Resolves a path as the kernel would, but in user space: each component is opened below the folder
// before it without following links, and a link's text is read from the link that was opened. The
// chain of folders held open is the canonical form of the path so far; the walk is inside the scope
// while the root is on it.
class Walk {
 public:
  Walk(Identity root, MissingFolders missing) : root_(root), missing_(missing) {}

  std::expected<Place, PlaceError> run(std::string_view path) {
    pending_ = components(path);
    // Every walk starts at "/", which is why locate takes only absolute paths.
    if (!restart_at_top()) return failure(errno);
    while (!pending_.empty()) {
      std::string name = std::move(pending_.front());
      pending_.pop_front();
      if (name == "..") {
        // ".." drops one folder from the chain but never the top "/", as the kernel treats "/..";
        // it can only come from link targets, since the request was refused for any.
        if (chain_.size() > 1) chain_.pop_back();
        continue;
      }
      Descriptor next = open_component(name);
      // A missing last component is still a place in the last folder, so a file can be made there.
      if (!next && errno == ENOENT && pending_.empty()) return place_in_last_folder(std::move(name));
      if (!next) return failure(errno);
      struct stat info {};
      if (::fstat(next.get(), &info) != 0) return failure(errno);
      if (S_ISLNK(info.st_mode)) {
        // A link is not pushed: its target's components go in front of what is pending and the
        // walk goes on from the current folder, or from "/" for an absolute target.
        if (const int error = follow(next.get()); error != 0) return failure(error);
      } else if (S_ISDIR(info.st_mode)) {
        chain_.push_back({std::move(next), {info.st_dev, info.st_ino}, std::move(name)});
      } else if (!pending_.empty()) {
        return failure(ENOTDIR);
      } else {
        return place_in_last_folder(std::move(name));
      }
    }
    // Every component ended as a folder, so the answer names the last folder within its parent.
    return place_of_last_folder();
  }

 private:
  struct Folder {
    Descriptor fd;
    Identity identity;
    std::string name;
  };

  // Resets the chain to "/", at the start and for every absolute link target; the link count
  // carries on across resets.
  bool restart_at_top() {
    chain_.clear();
    Descriptor top(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    const auto identity = top ? identity_of(top.get()) : std::nullopt;
    if (!identity) return false;
    chain_.push_back({std::move(top), *identity, "/"});
    return true;
  }

  Descriptor open_component(const std::string& name) const {
    const int folder = chain_.back().fd.get();
    Descriptor next(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    // A folder is made only when nothing was found, create was asked, more components follow and
    // the walk is inside the root; otherwise the result of the first open is answered as it is.
    if (next || errno != ENOENT || missing_ != MissingFolders::create || pending_.empty() || !inside()) return next;
    if (::mkdirat(folder, name.c_str(), 0700) != 0 && errno != EEXIST) return next;
    // This open does not follow links either, so a link put there after mkdirat comes back as a
    // link for the loop to follow like any other.
    return Descriptor(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  }

  // 0, or the errno that stops the walk.
  int follow(int link) {
    // Links are counted over the whole walk, so a cycle ends with ELOOP after 40 steps.
    if (++links_ > max_links) return ELOOP;
    std::array<char, PATH_MAX> target{};
    // An empty name with the link's O_PATH descriptor reads the link that was opened, not whatever
    // is at its path now.
    const ssize_t length = ::readlinkat(link, "", target.data(), target.size());
    if (length < 0) return errno;
    // A target that fills the whole buffer may have been cut short, so it is rejected.
    if (static_cast<std::size_t>(length) == target.size()) return ENAMETOOLONG;
    const std::string_view text(target.data(), static_cast<std::size_t>(length));
    if (text.starts_with('/') && !restart_at_top()) return errno;
    auto parts = components(text);
    // Target components go before the rest of the path: walking /r/l/x with l pointing to a/b
    // leaves a, b, x pending.
    pending_.insert(pending_.begin(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    return 0;
  }

  bool inside() const {
    // The root anywhere on the chain counts, so every folder below it is inside and a ".." that
    // pops the root leaves the scope.
    return std::ranges::any_of(chain_, [&](const Folder& folder) { return folder.identity == root_; });
  }

  // Errors below the root are the caller's to know; outside it they would tell what is there.
  std::unexpected<PlaceError> failure(int error) const {
    if (!inside()) return std::unexpected(PlaceError{ScopeError::outside});
    return std::unexpected(PlaceError{ScopeError::unreachable, error});
  }

  std::expected<Place, PlaceError> place_in_last_folder(std::string name) {
    if (!inside()) return std::unexpected(PlaceError{ScopeError::outside});
    // The folder descriptor moves into the Place; the walk ends here, so the chain is not used
    // again.
    return Place{std::move(chain_.back().fd), std::move(name)};
  }

  std::expected<Place, PlaceError> place_of_last_folder() {
    // The root itself is answered as "." in its own descriptor, since its parent is outside.
    if (chain_.back().identity == root_) return Place{std::move(chain_.back().fd), "."};
    // A chain of one folder that is not the root is "/" alone, outside the scope.
    if (chain_.size() < 2) return std::unexpected(PlaceError{ScopeError::outside});
    std::string name = std::move(chain_.back().name);
    chain_.pop_back();
    // The folder is answered as its name in its parent; if dropping it leaves no root on the
    // chain, it is outside.
    return place_in_last_folder(std::move(name));
  }

  Identity root_;
  MissingFolders missing_;
  std::vector<Folder> chain_;
  std::deque<std::string> pending_;
  int links_ = 0;
};

}  // namespace

std::string with_forward_slashes(std::string_view path) {
  std::string text(path);
  std::ranges::replace(text, '\\', '/');
  return text;
}

std::expected<Place, PlaceError> PathScope::locate(std::string_view requested, MissingFolders missing) const {
  // Too long or holding a NUL byte, the text cannot be a system path; this is checked before
  // anything is opened.
  if (requested.size() >= PATH_MAX || requested.find('\0') != std::string_view::npos) {
    return std::unexpected(PlaceError{ScopeError::invalid});
  }
  const std::string path = with_forward_slashes(requested);
  // Any ".." in the request is refused outright, even one that would stay inside.
  if (has_parent_component(path)) return std::unexpected(PlaceError{ScopeError::traversal});
  if (!path.starts_with('/')) return std::unexpected(PlaceError{ScopeError::outside});
  // The root is opened anew on each call, so a root made after construction is found; while it is
  // missing, every path is outside.
  const Descriptor root(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  const auto identity = root ? identity_of(root.get()) : std::nullopt;
  if (!identity) return std::unexpected(PlaceError{ScopeError::outside});
  return Walk(*identity, missing).run(path);
}

std::optional<std::string_view> PathScope::below_root(std::string_view path) const {
  std::string_view root = root_.native();
  while (root.size() > 1 && root.ends_with('/')) root.remove_suffix(1);
  // A '/' must follow the root with at least one byte after it, so "/database" is not below
  // "/data" and "/data/" gives nothing.
  if (!path.starts_with(root) || path.size() <= root.size() + 1 || path[root.size()] != '/') return std::nullopt;
  const std::string_view rest = path.substr(root.size() + 1);
  // Only ".." is checked; "." and empty components stay in the returned text.
  if (has_parent_component(rest)) return std::nullopt;
  return rest;
}

std::string PathScope::shown(std::string_view path) const {
  const std::string text = with_forward_slashes(path);
  // Components are compared, not characters, so "/data//x/./y" under the root "/data" is shown as
  // "x/y".
  const auto parts = components(text);
  const auto root_parts = components(root_.native());
  if (!text.starts_with('/') || parts.size() < root_parts.size() ||
      !std::ranges::equal(root_parts, parts | std::views::take(root_parts.size()))) {
    // A relative path, or one not below the root as spelled, comes back exactly as given,
    // backslashes included.
    return std::string(path);
  }
  std::string relative;
  for (const auto& part : parts | std::views::drop(root_parts.size())) {
    relative += relative.empty() ? part : "/" + part;
  }
  return relative.empty() ? "." : relative;
}

}  // namespace zel::files
