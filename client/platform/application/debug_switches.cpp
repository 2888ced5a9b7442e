/*
 * Keeps two kinds of debug switch in the run's state: words set from comma-separated text, and a
 * JSON object from local storage. Words are matched whole or by prefix, with the rest of the word
 * as an argument. Settings are read on first use and cached until `Set` changes the stored text.
 */
#include "client/platform/application/debug_switches.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {
namespace {

constexpr auto kSettingsKey = "DebugSettings";

struct Switches {
    std::vector<std::string> Words;
    /// Absent until read. Anything but an object counts as no settings.
    std::optional<JsonValue> Settings;
};

}  // namespace

void DebugWords::Set(std::string_view text) {
    const auto words = Split(Trim(text), ",");
    RunState<Switches>().Words.assign(words.begin(), words.end());
}

const std::vector<std::string>& DebugWords::All() {
    return RunState<Switches>().Words;
}

bool DebugWords::Has(std::string_view word) {
    return std::ranges::find(All(), word) != All().end();
}

std::optional<std::string> DebugWords::After(std::string_view prefix) {
    const std::vector<std::string> rests = AllAfter(prefix);
    return rests.empty() ? std::nullopt : std::optional(rests.front());
}

std::vector<std::string> DebugWords::AllAfter(std::string_view prefix) {
    std::vector<std::string> rests;
    for (const std::string& word : All()) {
        if (word.starts_with(prefix)) {
            // The word "Ad 10 20" with the prefix "Ad " gives "10 20". Order is kept, so `After`
            // returns the first match.
            rests.push_back(word.substr(prefix.size()));
        }
    }
    return rests;
}

const JsonValue* DebugSettings::Get() {
    auto& settings = RunState<Switches>().Settings;
    // Before storage is ready nothing is cached, so a later call tries again.
    if (!settings && LocalStorageVM::IsInited()) {
        const std::string text = LocalStorageVM::GetStringOr(*LocalStorageVM::SharedBucket(), kSettingsKey, "");
        // Malformed text gives a discarded value instead of throwing. It is cached as well, so it
        // is not parsed on each call.
        settings.emplace(JsonValue::parse(text, nullptr, false));
    }
    return settings && settings->is_object() ? &*settings : nullptr;
}

const JsonValue* DebugSettings::Find(std::string_view key) {
    const JsonValue* settings = Get();
    return settings ? JsonValueUtility::FindMember(*settings, key) : nullptr;
}

void DebugSettings::Set(const JsonValue* settings) {
    if (settings) {
        LocalStorageVM::SharedBucket()->SetValue(kSettingsKey, JsonValueUtility::Print(*settings));
    } else {
        LocalStorageVM::SharedBucket()->DeleteValue(kSettingsKey);
    }
    // Drops the cache so the next `Get` reads the new text. Pointers from earlier calls to `Get`
    // or `Find` end here.
    RunState<Switches>().Settings.reset();
}

}  // namespace quorvel
