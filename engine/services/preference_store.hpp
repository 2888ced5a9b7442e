#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::engine {

/// The store is full, or its file cannot be written.
class PreferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Texts by name, kept in one file. Changes stay in memory until Save, or until the store is destroyed.
class PreferenceStore {
public:
    /// The whole file is written at each save, which is why there is a limit.
    static constexpr std::size_t kDefaultCapacity = 64 << 20;

    /// A file that cannot be understood is set aside with ".damaged" after its name, and the store starts empty.
    explicit PreferenceStore(std::filesystem::path file, std::size_t capacity = kDefaultCapacity);
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    ~PreferenceStore();

    bool HasKey(std::string_view key) const { return _values.contains(key); }
    std::optional<std::string> GetString(std::string_view key) const;
    std::vector<std::string> Keys() const;

    /// Throws PreferenceError, and changes nothing, when the store would outgrow its capacity or either text is not
    /// UTF-8.
    void SetString(std::string_view key, std::string value);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    /// Throws PreferenceError.
    void Save();

private:
    void Load();

    std::filesystem::path _file;
    std::size_t _capacity;
    std::map<std::string, std::string, std::less<>> _values;
    std::size_t _size = 0;
    bool _isSaved = true;
};

}  // namespace quorvel::engine
