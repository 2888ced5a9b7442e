#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel::server {

/// The path below the roots that a request's path names, or nothing for one that is not plainly below them: no "..",
/// no hidden names.
std::optional<std::filesystem::path> StaticFilePath(std::string_view target);

/// The file that a request's path names under the first root that has it. Nothing for a path that is not plainly
/// below a root: no "..", no hidden names, no link that leads out.
std::optional<std::filesystem::path> FindStaticFile(const std::vector<std::filesystem::path>& roots,
                                                    std::string_view target);

std::string_view ContentTypeOf(const std::filesystem::path& file);

}  // namespace quorvel::server
