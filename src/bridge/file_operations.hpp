#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bridge/protocol.hpp"
#include "files/path_scope.hpp"

namespace zel::bridge {

/// @brief The most that read-text-file reads.
constexpr std::uint64_t text_file_limit = std::uint64_t{64} << 20;

/// @brief Why a write or an unpack whose target is the data folder itself is refused.
constexpr std::string_view data_folder_refusal = "cannot replace the data folder";

/// @brief The place the page named, or the text the page is given: the scope's refusal, or "`what`
/// `path`: " and the system's message. Messages name paths as the scope shows them.
[[nodiscard]] std::expected<files::Place, std::string> locate(
    const files::PathScope& scope, std::string_view requested, std::string_view what,
    files::MissingFolders missing = files::MissingFolders::fail);

/// @brief "`what` `path`: `reason`", the text of a failed file operation.
[[nodiscard]] std::unexpected<std::string> failure(std::string_view what, const std::string& shown,
                                                   std::string_view reason);

/// @brief The file family of the bridge, confined to one folder. Safe to call from any thread.
class FileOperations {
 public:
  explicit FileOperations(files::PathScope scope) : scope_(std::move(scope)) {}

  [[nodiscard]] static bool handles(std::string_view operation);
  [[nodiscard]] OperationResult run(std::string_view operation, const json& args) const;
  [[nodiscard]] const files::PathScope& scope() const { return scope_; }

 private:
  files::PathScope scope_;
};

}  // namespace zel::bridge
