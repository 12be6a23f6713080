#pragma once

#include <string_view>

#include "bridge/protocol.hpp"
#include "files/path_scope.hpp"

namespace zel::bridge {

/// @brief The file family of the bridge, confined to one folder. Safe to call from any thread.
class FileOperations {
 public:
  explicit FileOperations(files::PathScope scope) : scope_(std::move(scope)) {}

  [[nodiscard]] static bool handles(std::string_view operation);
  [[nodiscard]] OperationResult run(std::string_view operation, const json& args) const;

 private:
  files::PathScope scope_;
};

}  // namespace zel::bridge
