/*
 * Keeps texts in a map and mirrors them to one JSON file. The constructor loads the file if it
 * exists. Setting and deleting touch only the map, the byte count in _size and the _isSaved flag;
 * Save then writes the whole map if that flag is down. The destructor saves too, and logs a
 * PreferenceError, since an exception must not leave a destructor.
 */
#include "engine/services/preference_store.hpp"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/services/files.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::engine {

PreferenceStore::PreferenceStore(std::filesystem::path file, std::size_t capacity)
    : _file(std::move(file)), _capacity(capacity) {
    if (std::filesystem::exists(_file)) {
        Load();
    }
}

PreferenceStore::~PreferenceStore() {
    try {
        Save();
    } catch (const PreferenceError& error) {
        LoggingVM::Log("PreferenceStore", error.what());
    }
}

std::optional<std::string> PreferenceStore::GetString(std::string_view key) const {
    const auto found = _values.find(key);
    return found == _values.end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : _values) {
        keys.push_back(key);
    }
    return keys;
}

void PreferenceStore::SetString(std::string_view key, std::string value) {
    // The JSON dump in Save throws on text that is not UTF-8, so such text is turned away here.
    if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
        throw PreferenceError("A preference must be UTF-8 text");
    }
    const auto old = _values.find(key);
    // With _size at 10, replacing a 3-byte value by a 5-byte one gives 12; a new 4-byte key with
    // that value gives 19.
    const std::size_t size = (old == _values.end() ? _size + key.size() : _size - old->second.size()) + value.size();
    if (size > _capacity) {
        throw PreferenceError("The preference store is full");
    }
    _values.insert_or_assign(std::string(key), std::move(value));
    _size = size;
    _isSaved = false;
}

void PreferenceStore::DeleteKey(std::string_view key) {
    if (const auto found = _values.find(key); found != _values.end()) {
        // The sizes are read before the erase, which invalidates found.
        _size -= found->first.size() + found->second.size();
        _values.erase(found);
        _isSaved = false;
    }
}

void PreferenceStore::DeleteAll() {
    _values.clear();
    _size = 0;
    _isSaved = false;
}

void PreferenceStore::Save() {
    if (_isSaved) {
        return;
    }
    const std::string text = nlohmann::json(_values).dump(1);
    try {
        WriteFileAtomically(_file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    } catch (const std::system_error& error) {
        throw PreferenceError(error.what());
    }
    // Reached only after a successful write, so a failed save is tried again by the next call.
    _isSaved = true;
}

void PreferenceStore::Load() {
    // With exceptions turned off, a syntax error yields a discarded value, which is not an object
    // and fails the check below.
    const auto document = nlohmann::json::parse(ReadWholeFile(_file), nullptr, false);
    if (!document.is_object() || !std::ranges::all_of(document, &nlohmann::json::is_string)) {
        LoggingVM::Log("PreferenceStore", "Setting the damaged file aside");
        std::filesystem::rename(_file, _file.string() + ".damaged");
        return;
    }
    for (const auto& [key, value] : document.items()) {
        _size += key.size() + (_values[key] = value.get<std::string>()).size();
    }
}

}  // namespace quorvel::engine
