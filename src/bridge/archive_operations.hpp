#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "bridge/protocol.hpp"
#include "files/path_scope.hpp"

namespace zel::bridge {

struct ArchiveLimits {
  std::uint64_t unpacked_bytes = std::uint64_t{512} << 20;
  std::uint64_t downloaded_bytes = std::uint64_t{512} << 20;
  std::chrono::seconds download_time{600};
};

/// @brief Installs app archives into one folder: "unzip" {path, target} and "download" {url, path}.
/// Both replace their destination whole or leave it as it was. Safe to call from any thread.
class ArchiveOperations {
 public:
  explicit ArchiveOperations(files::PathScope scope, ArchiveLimits limits = {});

  [[nodiscard]] static bool handles(std::string_view operation);
  [[nodiscard]] OperationResult run(std::string_view operation, const json& args) const;

 private:
  files::PathScope scope_;
  ArchiveLimits limits_;
};

}  // namespace zel::bridge
