/*
 * Sorts mods into the titled groups of the page, words the filter's button, and merges what the
 * rows collected with the entries that had no row. The groups hold copies of the mods, so they
 * stay valid after the input list is gone.
 */
#include "shared/viewmodels/create/settings_pages/mods_setting_list.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::ModsSettingList {

namespace {

bool IsPublic(const ModInfo& mod) {
    return mod.Approved == ModApprovedStatus::ApprovedPublic;
}

// Approval matters only in a filtered group, as the other groups hold one kind each. Mods whose
// names compare equal keep their input order.
void SortRows(std::vector<ModInfo>& mods) {
    std::ranges::stable_sort(mods, [](const ModInfo& a, const ModInfo& b) {
        if (IsPublic(a) != IsPublic(b)) {
            return !IsPublic(a);
        }
        return SharedUtility::CompareStrings(a.Name, b.Name) < 0;
    });
}

}  // namespace

std::vector<ModsSettingGroupInfo> Groups(const std::vector<ModInfo>& mods,
                                         const std::optional<std::string>& tagFilter) {
    std::vector<ModsSettingGroupInfo> groups;
    if (tagFilter) {
        ModsSettingGroupInfo group{.Header = "#" + *tagFilter};
        for (const ModInfo& mod : mods) {
            if (mod.Tags && std::ranges::find(*mod.Tags, *tagFilter) != mod.Tags->end()) {
                group.Mods.push_back(mod);
            }
        }
        SortRows(group.Mods);
        // Added even when no mod carries the tag, so the page still gets a header.
        groups.push_back(std::move(group));
        return groups;
    }
    // Keyed "a <category>" for public mods and "b <category>" for the rest, taken in descending order.
    std::map<std::string, ModsSettingGroupInfo, std::greater<>> byKey;
    for (const ModInfo& mod : mods) {
        const int category = static_cast<int>(mod.Category);
        // Keys compare as text: "b 1", "b 0", "a 2", "a 1" is the order for single-digit
        // categories.
        const std::string key = fmt::format("{} {}", IsPublic(mod) ? "a" : "b", category);
        ModsSettingGroupInfo& group = byKey[key];
        if (group.Header.empty()) {
            // Development mods of different categories stay in separate groups that share this
            // title.
            group.Header = IsPublic(mod) ? EnumName(mod.Category) + " Mods" : std::string("Development Mods");
        }
        group.Mods.push_back(mod);
    }
    for (auto& [key, group] : byKey) {
        SortRows(group.Mods);
        groups.push_back(std::move(group));
    }
    return groups;
}

std::string FilterButtonText(const std::optional<std::string>& tagFilter) {
    return "Filter: " + (tagFilter ? "#" + *tagFilter : std::string("All"));
}

Dictionary<ModIDType, ModGame> Submitted(const Dictionary<ModIDType, ModGame>& before,
                                         const std::vector<ModIDType>& rowMods, const std::vector<ModGame>& collected) {
    Dictionary<ModIDType, ModGame> after;
    for (const ModGame& mod : collected) {
        after.insert_or_assign(mod.ModID, mod);
    }
    // A mod that had a row but was not collected is dropped. With 1, 2 and 3 before, rows for 1
    // and 2, and only 2 collected, the result holds 2 and 3.
    for (const auto& [id, mod] : before) {
        if (std::ranges::find(rowMods, id) == rowMods.end()) {
            after.insert_or_assign(id, mod);
        }
    }
    return after;
}

}  // namespace quorvel::ModsSettingList
