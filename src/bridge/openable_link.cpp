/*
 * Decides whether a URL may go to the desktop's default handler, with checks made in a fixed
 * order: length, then printable ASCII in every byte, then an http or https scheme in any case, and
 * last "//" followed by a non-empty host. The first check that fails gives the reason, prefixed
 * with "url not allowed: ".
 */
#include "bridge/openable_link.hpp"

#include <algorithm>
#include <cctype>

namespace zel::bridge {
namespace {

std::unexpected<std::string> refused(std::string_view reason) {
  return std::unexpected("url not allowed: " + std::string(reason));
}

// A browser hands out its links serialised: percent-encoded, with the host in ASCII.
bool is_printable_ascii(char c) { return c > ' ' && c < '\x7f'; }

bool starts_with_ignoring_case(std::string_view text, std::string_view lower_prefix) {
  return text.size() >= lower_prefix.size() &&
         std::ranges::equal(text.substr(0, lower_prefix.size()), lower_prefix,
                            [](unsigned char a, unsigned char b) { return std::tolower(a) == b; });
}

// The host in "user@host:port/…": the authority without its user part and port.
std::string_view host_of(std::string_view after_slashes) {
  std::string_view authority = after_slashes.substr(0, after_slashes.find_first_of("/?#"));
  // rfind takes the last '@', so "a@b@host" leaves "host".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // An unbracketed host ends at the first ':', so "host:80" gives "host".
  if (!authority.starts_with('[')) return authority.substr(0, authority.find(':'));
  const auto close = authority.find(']');
  // A bracketed host without a closing ']' gives an empty host, which refuses the link; "[::1]:80"
  // gives "::1".
  return close == std::string_view::npos ? std::string_view{} : authority.substr(1, close - 1);
}

}  // namespace

std::expected<void, std::string> check_openable_link(std::string_view url) {
  if (url.size() > max_openable_link_bytes) {
    return refused("longer than the limit of " + std::to_string(max_openable_link_bytes) + " bytes");
  }
  if (!std::ranges::all_of(url, is_printable_ascii)) {
    return refused("holds a space, a control character or a byte beyond ASCII; percent-encode it");
  }
  std::string_view rest = url;
  // The scheme is matched in any case, so "HTTPS:" passes; the prefix length is removed as it
  // stands.
  if (starts_with_ignoring_case(rest, "https:")) rest.remove_prefix(6);
  else if (starts_with_ignoring_case(rest, "http:")) rest.remove_prefix(5);
  else return refused("only http and https addresses are opened");
  if (!rest.starts_with("//") || host_of(rest.substr(2)).empty()) {
    return refused("an http or https address needs \"//\" and a host");
  }
  return {};
}

}  // namespace zel::bridge
