#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shared/foundation/core/bytes.hpp"

namespace quorvel::test {

/// A code host on a free port of this machine that serves the repositories it is given over the file protocol that
/// the server reads them by: a list of each folder's files, and each file. Whatever it was not given is a 404.
class CodeHostStandIn {
public:
    CodeHostStandIn();
    ~CodeHostStandIn();

    /// Adds a file to the branch of a repository, at a path from its root.
    void Put(const std::string& repository, const std::string& branch, const std::string& path, Bytes contents);
    void Put(const std::string& repository, const std::string& branch, const std::string& path,
             const std::string& text);

    /// Where its files are read, ending in "/".
    std::string Root() const;
    /// The paths asked for, in order.
    std::vector<std::string> Asked() const;

private:
    struct Running;
    void Serve();
    std::string Answer(const std::string& target, int& status) const;

    mutable std::mutex _mutex;
    std::map<std::string, Bytes> _files;
    std::vector<std::string> _asked;
    std::unique_ptr<Running> _running;
    std::thread _thread;
};

}  // namespace quorvel::test
