#include "shared/viewmodels/create/settings_pages/mods_setting_list.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

ModInfo Info(int id, std::string name, ModApprovedStatus approved, ModCategory category,
             std::vector<std::string> tags = {}) {
    ModInfo info;
    info.ID = ModIDType(id);
    info.Name = std::move(name);
    info.Approved = approved;
    info.Category = category;
    info.Tags = std::move(tags);
    return info;
}

std::vector<std::pair<std::string, std::vector<int>>> Shape(const std::vector<ModsSettingGroupInfo>& groups) {
    std::vector<std::pair<std::string, std::vector<int>>> shape;
    for (const ModsSettingGroupInfo& group : groups) {
        std::vector<int> ids;
        for (const ModInfo& mod : group.Mods) {
            ids.push_back(mod.ID.GetValue());
        }
        shape.emplace_back(group.Header, ids);
    }
    return shape;
}

TEST(ModsSettingList, GroupsDevelopmentModsFirstThenPublicOnesByCategoryAndSortsRowsByName) {
    using enum ModApprovedStatus;
    using enum ModCategory;
    const std::vector<ModInfo> mods{
        Info(1, "zeta", ApprovedPublic, Standard),      Info(2, "Alpha", ApprovedPublic, Standard),
        Info(3, "Mine", NotYetRequested, Experimental), Info(4, "Best", ApprovedPublic, Promoted),
        Info(5, "Odd", ApprovedPublic, Experimental),   Info(6, "Private", ApprovedPrivate, Promoted)};
    EXPECT_EQ(Shape(ModsSettingList::Groups(mods, std::nullopt)),
              (std::vector<std::pair<std::string, std::vector<int>>>{{"Development Mods", {6}},
                                                                     {"Development Mods", {3}},
                                                                     {"Promoted Mods", {4}},
                                                                     {"Standard Mods", {2, 1}},
                                                                     {"Experimental Mods", {5}}}));
    EXPECT_EQ(ModsSettingList::FilterButtonText(std::nullopt), "Filter: All");
}

TEST(ModsSettingList, AFilterGivesOneGroupOfItsTagEvenWhenNothingMatches) {
    using enum ModApprovedStatus;
    const std::vector<ModInfo> mods{Info(1, "b", ApprovedPublic, ModCategory::Standard, {"Fun"}),
                                    Info(2, "a", ApprovedPublic, ModCategory::Promoted, {"Fun", "War"}),
                                    Info(3, "c", NotYetRequested, ModCategory::Standard, {"Fun"}),
                                    Info(4, "d", ApprovedPublic, ModCategory::Standard)};
    EXPECT_EQ(Shape(ModsSettingList::Groups(mods, "Fun")),
              (std::vector<std::pair<std::string, std::vector<int>>>{{"#Fun", {3, 2, 1}}}));
    EXPECT_EQ(Shape(ModsSettingList::Groups(mods, "None")),
              (std::vector<std::pair<std::string, std::vector<int>>>{{"#None", {}}}));
    EXPECT_EQ(ModsSettingList::FilterButtonText("Fun"), "Filter: #Fun");
}

TEST(ModsSettingList, ASubmitKeepsTheModsThatHadNoRowAndDropsThoseSwitchedOff) {
    const ModGame shown{.ModID = ModIDType(1), .SettingsSerialized = "<Root><a/></Root>"};
    const ModGame off{.ModID = ModIDType(2)};
    const ModGame hidden{.ModID = ModIDType(3), .SettingsSerialized = "<Root><kept/></Root>"};
    const Dictionary<ModIDType, ModGame> before{
        {shown.ModID, ModGame{.ModID = ModIDType(1)}}, {off.ModID, off}, {hidden.ModID, hidden}};
    const auto after = ModsSettingList::Submitted(before, {ModIDType(1), ModIDType(2), ModIDType(4)}, {shown});
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after.at(ModIDType(1)), shown);
    EXPECT_EQ(after.at(ModIDType(3)), hidden);
    EXPECT_TRUE(ModsSettingList::Submitted({}, {}, {}).empty());
}

}  // namespace
}  // namespace quorvel
