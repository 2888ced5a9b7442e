#include "tests/support/paths.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace quorvel::test {

std::filesystem::path SourceDir() {
    return SOURCE_DIR;
}

std::filesystem::path BuildDir() {
    return BUILD_DIR;
}

TempDir::TempDir() {
    std::string name = std::filesystem::temp_directory_path() / "quorvel-XXXXXX";
    if (!mkdtemp(name.data()))
        throw std::system_error(errno, std::generic_category(), name);
    _path = name;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace quorvel::test
