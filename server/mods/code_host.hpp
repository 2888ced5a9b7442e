#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "server/net/server_options.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"

namespace quorvel::server {

/// A repository link taken apart: the branch is "master" unless the link names one.
struct RepositoryLink {
    std::string UserName;
    std::string RepoName;
    std::string Branch = "master";
    /// The folder of the mod inside the repository, without slashes at either end; empty for its root.
    std::string Path;

    /// Nothing when the link is not one of the host's repository links.
    static std::optional<RepositoryLink> Parse(const std::string& host, const std::string& link);
};

/// Every file under the link's folder, by its path below that folder.
using RepositoryFiles = Dictionary<std::string, Bytes>;

/// Reads a repository's files from the code host, over the host's file protocol:
///
///     GET ROOT/user/repo/list/branch/path   {"files": [{"path": "Client_PresentSettingsUI.lua", "size": 120}, ...]}
///     GET ROOT/user/repo/raw/branch/path/file   the file's bytes
///
/// Each request has `RequestTimeout` and the whole read `TotalTimeout`; the listing may hold `MostFiles` files and
/// the files `MostBytes` in all. A repository that the host does not have, a host that does not answer and anything
/// past those bounds throw `ServerException(GithubLinkInvalid)`, with what the author is told.
class CodeHostReader {
public:
    explicit CodeHostReader(CodeHostOptions options) : _options(std::move(options)) {}

    RepositoryFiles Read(const RepositoryLink& link) const;

    std::chrono::milliseconds RequestTimeout{10'000};
    std::chrono::milliseconds TotalTimeout{60'000};
    std::size_t MostFiles = 0;
    std::size_t MostBytes = 0;

private:
    CodeHostOptions _options;
};

}  // namespace quorvel::server
