#pragma once

#include <filesystem>

namespace quorvel::test {

std::filesystem::path SourceDir();
std::filesystem::path BuildDir();

/// A new empty folder, removed with all it holds at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace quorvel::test
