/*
 * Works out what the player could buy now and sets the numbers over the tab buttons from it. For
 * camps, mines and techs, Refresh gathers keys, gives the tab body its count, and shows a number
 * only while the tab is closed and some key is not yet acknowledged; the TabActivated methods
 * record keys as seen. Advancements differ: their seen keys live in run-wide state backed by local
 * storage, and their count is kept between refreshes. The gathering methods read SessionPlayer
 * without testing it, so it must be set before they run.
 */
#include "client/idle/session/kelv_red_numbers.hpp"

#include <algorithm>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "engine/canvas/label.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_dig.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/techs/kelv_tech.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct AcknowledgedState {
    std::optional<HashSet<std::string>> APs;
    /// The sign-in whose bucket `APs` was read from: another account has seen other advancements.
    std::optional<PlayerIDType> ReadFor;
};

// An empty list counts as seen, so a tab with nothing to buy asks for no number.
template <class Keys, class Seen>
bool AllSeen(const Keys& keys, const Seen& seen) {
    return std::ranges::all_of(keys, [&](const auto& key) { return seen.contains(key); });
}

// A count of zero hides the container even when show is true. The label is written only when it is
// to be seen, so a hidden one keeps its old text.
void ShowNumber(const ObjectRef& container, const LabelRef& label, int n, bool show) {
    if (!container) {
        return;
    }
    container->SetActive(show && n > 0);
    if (show && n > 0 && label) {
        label->SetText(std::to_string(n));
    }
}

// The level makes the key change with each upgrade: a camp seen at level 3 is new again at level
// 4, once that next step can be paid.
std::string AssetKey(const KelvAsset& asset) {
    return asset.ID + "_" + std::to_string(asset.Level());
}

}  // namespace

// Each entry is judged alone against the same funds, so two listed upgrades need not be affordable
// together. Camps come first, then hospitals, then the supercamp.
std::vector<std::string> KelvSessionRedNumberManager::CanUpgradeOnArmyCampTab() const {
    const KelvSessionPlayer& player = *_root.SessionPlayer;
    std::vector<std::string> keys;
    for (const auto& asset : Values(player.AssetsOwned)) {
        if (dynamic_cast<const KelvAssetArmyCamp*>(asset.get()) && asset->CanAffordToUpgrade(player)) {
            keys.push_back(AssetKey(*asset));
        }
    }
    for (const auto& asset : Values(player.AssetsOwned)) {
        const auto* hospital = dynamic_cast<const KelvAssetHospital*>(asset.get());
        if (hospital && hospital->CanUpgrade(player)) {
            keys.push_back(AssetKey(*asset));
        }
    }
    // At level 0 there is no supercamp to upgrade yet, and an empty cost leaves it out too; money
    // equal to the cost is enough.
    if (player.SupercampLevel > 0) {
        const std::optional<double> cost = player.CostToUpgradeSuperCamp();
        if (cost && player.Money >= *cost) {
            keys.push_back("Supercamp_" + std::to_string(player.SupercampLevel));
        }
    }
    return keys;
}

// The pointers refer to assets owned by the session player and hold only as long as those assets
// do, so use them at once.
std::vector<const KelvAssetMine*> KelvSessionRedNumberManager::MinesCanUpgrade() const {
    const KelvSessionPlayer& player = *_root.SessionPlayer;
    std::vector<const KelvAssetMine*> mines;
    for (const auto& asset : Values(player.AssetsOwned)) {
        const auto* mine = dynamic_cast<const KelvAssetMine*>(asset.get());
        if (mine && mine->CanAffordToUpgrade(player)) {
            mines.push_back(mine);
        }
    }
    return mines;
}

std::vector<std::string> KelvSessionRedNumberManager::MineKeys() const {
    std::vector<std::string> keys;
    for (const KelvAssetMine* mine : MinesCanUpgrade()) {
        keys.push_back(AssetKey(*mine));
    }
    return keys;
}

std::vector<const KelvTech*> KelvSessionRedNumberManager::TechsCanAfford() const {
    const KelvSessionPlayer& player = *_root.SessionPlayer;
    std::vector<const KelvTech*> techs;
    for (const auto& tech : Values(_root.Session->Level().Techs)) {
        if (player.OwnsTech(*tech) || !tech->MeetsPrereqs(player)) {
            continue;
        }
        bool affordable = true;
        for (const auto& [resource, amount] : tech->ActualCost(player)) {
            const auto held = player.Resources.find(resource);
            // A resource without an entry counts as 0 held. With 50 of one resource and none of
            // another, a cost of 50 and 1 fails on the second.
            affordable = affordable && amount <= (held == player.Resources.end() ? 0 : held->second);
        }
        if (affordable) {
            techs.push_back(tech.get());
        }
    }
    return techs;
}

std::vector<const KelvAPTemplate*> KelvSessionRedNumberManager::APsCanAfford() const {
    const KelvPlayer& player = _root.SessionPlayer->Player();
    const Dictionary<int, double> spent = player.SpentByPhase();
    std::vector<const KelvAPTemplate*> templates;
    for (const KelvAPTemplate& apTemplate : KelvAPTemplate::All()) {
        if (player.CanUnlock(apTemplate, spent) || player.CanUpgrade(apTemplate)) {
            templates.push_back(&apTemplate);
        }
    }
    return templates;
}

// Joins template ID, resource name and spend count: ID 12 without a resource, bought twice, gives
// "12__2". With no current player the count is 0.
std::string KelvSessionRedNumberManager::APKey(const KelvAPTemplate& apTemplate) {
    // The key holds how often AP went into it, so that each upgrade is new to the player.
    const KelvPlayer* player = KelvPlayerVM::CurrentOrNull();
    return std::to_string(static_cast<int>(apTemplate.ID)) + "_" +
           (apTemplate.ResourceType ? KelvResource::Get(*apTemplate.ResourceType).MemberName : std::string()) + "_" +
           std::to_string(player ? player->TimesSpentAPOn(apTemplate) : 0);
}

const HashSet<std::string>& KelvSessionRedNumberManager::APsAcknowledged() {
    AcknowledgedState& state = RunState<AcknowledgedState>();
    std::optional<HashSet<std::string>>& aps = state.APs;
    // ReadFor starts empty and so differs from every ID, which makes the first call read storage,
    // as does the first call after a change of account.
    if (state.ReadFor != SignIn::PlayerIDOrNegativeOne()) {
        aps.reset();
    }
    if (!aps) {
        state.ReadFor = SignIn::PlayerIDOrNegativeOne();
        aps.emplace();
        const std::optional<std::string> stored =
            LocalStorageVM::PlayerSpecificBucket()->Get<std::string>(APsAcknowledgedKey);
        for (const std::string& piece : SharedUtility::SplitOnChar(stored.value_or(""), '|')) {
            if (!piece.empty()) {
                aps->insert(piece);
            }
        }
    }
    return *aps;
}

// Replaces the stored set instead of adding to it, so keys that are not passed in again drop out.
// The bar separates keys in storage, so no key may contain one.
void KelvSessionRedNumberManager::SetAPsAcknowledged(HashSet<std::string> keys) {
    std::string text;
    for (const std::string& key : keys) {
        text += (text.empty() ? "" : "|") + key;
    }
    LocalStorageVM::PlayerSpecificBucket()->SetValue(APsAcknowledgedKey, text);
    // ReadFor is set together with the keys; left empty, it would make the next APsAcknowledged
    // drop them and read storage again.
    RunState<AcknowledgedState>() = {.APs = std::move(keys), .ReadFor = SignIn::PlayerIDOrNegativeOne()};
}

void KelvSessionRedNumberManager::Refresh() {
    KelvTabs* tabs = _root.Tabs.Get();
    if (!tabs || !_root.SessionPlayer) {
        return;
    }
    const std::vector<std::string> camps = CanUpgradeOnArmyCampTab();
    const int nCamps = static_cast<int>(camps.size());
    if (_root.ArmyCampsBody) {
        _root.ArmyCampsBody->SetNumUpgradesAvailable(nCamps);
    }
    // The number counts everything affordable, not only what is new: with three upgrades, one of
    // them unseen, it shows 3.
    ShowNumber(_root.ArmyCampNumberContainer, _root.ArmyCampNumber, nCamps,
               !tabs->ArmyCampTabIsOpenAndVisible() && !AllSeen(camps, _armyCampUpgradesAcknowledged));

    const std::vector<std::string> mines = MineKeys();
    const int nMines = static_cast<int>(mines.size());
    if (_root.MinesBody) {
        _root.MinesBody->SetNumUpgradesAvailable(nMines);
    }
    ShowNumber(_root.MinesNumberContainer, _root.MinesNumber, nMines,
               !tabs->MinesTabIsOpenAndVisible() && !AllSeen(mines, _mineUpgradesAcknowledged));

    std::vector<int> techIDs;
    for (const KelvTech* tech : TechsCanAfford()) {
        techIDs.push_back(tech->ID);
    }
    const int nTechs = static_cast<int>(techIDs.size());
    if (_root.TechTreeBody) {
        _root.TechTreeBody->SetNumUpgradesAvailable(nTechs);
    }
    // Techs have one more condition: the tech tree bar must exist and be active.
    ShowNumber(_root.TechTreeNumberContainer, _root.TechTreeNumber, nTechs,
               !tabs->TechsTabIsOpenAndVisible() && !AllSeen(techIDs, _techUpgradesAcknowledged) && tabs->TechTreeBar &&
                   tabs->TechTreeBar->IsActiveSelf());
    RefreshAdvancementsTab();
}

void KelvSessionRedNumberManager::RefreshAdvancementsTab() {
    // Worked out on the first call and kept until APTabActivated sets it to 0, so later refreshes
    // skip the templates. One unseen key is enough to count them all.
    if (!_advancementsNumber) {
        const std::vector<const KelvAPTemplate*> aps = APsCanAfford();
        const HashSet<std::string>& seen = APsAcknowledged();
        const bool allSeen =
            std::ranges::all_of(aps, [&](const KelvAPTemplate* ap) { return seen.contains(APKey(*ap)); });
        _advancementsNumber = allSeen ? 0 : static_cast<int>(aps.size());
    }
    int shown = *_advancementsNumber;
    const KelvPlayer* player = KelvPlayerVM::CurrentOrNull();
    // A finished dig is looked at on each call and adds one, so the number can return after the
    // tab was opened.
    if (player && player->ActiveDigSiteOpt && player->ActiveDigSiteOpt->IsComplete()) {
        ++shown;
    }
    ShowNumber(_root.APNumberContainer, _root.APNumber, shown, true);
}

// Marks the current keys as seen and hides the number at once, without waiting for the next
// Refresh. Keys are added to the set, so earlier ones stay.
void KelvSessionRedNumberManager::ArmyCampsTabActivated() {
    for (std::string& key : CanUpgradeOnArmyCampTab()) {
        _armyCampUpgradesAcknowledged.insert(std::move(key));
    }
    ShowNumber(_root.ArmyCampNumberContainer, _root.ArmyCampNumber, 0, false);
}

void KelvSessionRedNumberManager::MinesTabActivated() {
    for (std::string& key : MineKeys()) {
        _mineUpgradesAcknowledged.insert(std::move(key));
    }
    ShowNumber(_root.MinesNumberContainer, _root.MinesNumber, 0, false);
}

// Techs are marked by ID alone, with no level, so one that was seen stays seen while the manager
// lives.
void KelvSessionRedNumberManager::TechsTabActivated() {
    for (const KelvTech* tech : TechsCanAfford()) {
        _techUpgradesAcknowledged.insert(tech->ID);
    }
    ShowNumber(_root.TechTreeNumberContainer, _root.TechTreeNumber, 0, false);
}

void KelvSessionRedNumberManager::APTabActivated() {
    ShowNumber(_root.APNumberContainer, _root.APNumber, 0, false);
    HashSet<std::string> keys;
    for (const KelvAPTemplate* ap : APsCanAfford()) {
        keys.insert(APKey(*ap));
    }
    SetAPsAcknowledged(std::move(keys));
    // Zero and not empty: an empty value would have the next refresh go through the templates
    // again.
    _advancementsNumber = 0;
}

}  // namespace quorvel
