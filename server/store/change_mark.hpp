#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace quorvel::server {

/// A count that every program on one SQLite file shares through a small file beside it (`<file>-changes`), mapped
/// into each: a program that changes what the server keeps of its reads adds one once its commit is in the file, and
/// the server reads it without a statement or a call into the system, so that it asks the file for the count of those
/// changes (`outside_changes`) only when this one moved.
class ChangeMark {
public:
    /// The mark beside the file, made if it is not there yet; nothing where it cannot be made or mapped, so that the
    /// server reads the count in the file each time, as without it.
    static std::unique_ptr<ChangeMark> Beside(const std::filesystem::path& file);
    ~ChangeMark();
    ChangeMark(const ChangeMark&) = delete;
    ChangeMark& operator=(const ChangeMark&) = delete;

    std::uint64_t Count() const;
    void Add();

private:
    ChangeMark(int descriptor, void* mapped) : _descriptor(descriptor), _mapped(mapped) {}

    int _descriptor;
    void* _mapped;
};

}  // namespace quorvel::server
