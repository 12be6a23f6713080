#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/protocol.hpp"
#include "files/path_scope.hpp"

namespace zel::bridge {

/// @brief The path the page named, checked against the scope, or the refusal the page is given.
[[nodiscard]] std::expected<std::filesystem::path, std::string> scoped_path(const files::PathScope& scope,
                                                                            const std::string& shown);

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
