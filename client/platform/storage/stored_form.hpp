#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

/// A value as both stores keep it: a letter for its kind, and its content.
struct StoredForm {
    char Letter = 's';
    Bytes Content;

    /// A long text is compressed, and logged under `area`; the preferences name the key in those lines too, after
    /// " debug=".
    static StoredForm Of(const StoredValue& value, bool suppressCompression,
                         std::string_view area = "LocalStorageFilesystem", std::string_view debugKeyOpt = {});
    static bool IsLetter(std::string_view text);
    /// Whether the letter's content is other than text.
    static bool IsBinary(char letter);

    /// Throws `FormatError`.
    StoredValue Value() const;
};

// The error handler knows these two by their names and opening words.

class IOException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class UnauthorizedAccessException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Throws whichever of the two describes the system's failure to write.
[[noreturn]] void ThrowWriteFailure(const std::system_error& error, const std::filesystem::path& path);

}  // namespace quorvel
