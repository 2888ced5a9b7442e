/*
 * Shows what a war season pays, lets a signed-in player collect it and puts the collected rewards
 * on the Idle player. The news dialog builds one card for each final rank or territory. Its Claim
 * button notes the claim on the device, asks the server, then hands the reply to Take, which
 * awards, marks, saves and at last forgets the note. TakeUnsaved sends notes that are still stored
 * through the same Take. The order matters: the note must exist before the request leaves, and
 * must outlast the save.
 */
#include "client/screens/clans/wars/clan_war_rewards.hpp"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/platform/logging/error_handler.hpp"
#include "client/screens/clans/wars/clan_war_claims.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

// A shared minimum width makes the descriptions of the rows start in one column, whatever the
// length of the requirement.
constexpr float kRequirementWidth = 100;
constexpr float kClaimWidth = 120;
/// How long a boost lasts once claimed.
constexpr TimeSpan kBoostLasts = TimeSpan::FromDays(14);

// Tests a range of the enum, so the boosts must stay next to each other, with APBoost first and
// DecreasedArtifactCooldownTime last. AwardReward treats whatever falls inside it as a timed
// boost.
bool IsBoost(ClanWarRewardType type) {
    return type >= ClanWarRewardType::APBoost && type <= ClanWarRewardType::DecreasedArtifactCooldownTime;
}

// Works without a map and with an id that the map lacks: id 12 then reads "Territory 12".
std::string TerritoryName(const std::shared_ptr<const MapDetails>& map, TerritoryIDType id) {
    if (map && map->Territories.contains(id)) {
        return map->Territory(id).Name;
    }
    return fmt::format("Territory {}", id.GetValue());
}

}  // namespace

// Hands out a reference to shared hooks, which may still be empty. Callers test Exists, Refresh,
// Save and ShowClaimedArtifact before calling them, and fetch the hooks again in later callbacks
// because their state can change while a request runs.
ClanWarIdleHooks& ClanWarIdle() {
    return RunState<ClanWarIdleHooks>();
}

// The rewards of a season.

ClanWarRewardsScene::ClanWarRewardsScene(StackRef stack, GetClanWarReturn data)
    : Screen(stack, "Clan War Rewards"), _data(std::move(data)) {}

void ClanWarRewardsScene::Init(const GetClanWarReturn& data, StackRef stack) {
    PushScreen<ClanWarRewardsScene>(stack, data);
}

// The page is laid out first because that is what fills the two container references; the rewards
// are then sorted into them.
void ClanWarRewardsScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Section("For territories held", List().As(TerritoryRewardsContainer)),
                      Section("For the final rank", List().As(RankRewardsContainer)))
                   .Gap(Theme::kGroupGap));
    for (const ClanWarReward& reward : _data.War.Rewards()) {
        AddReward(reward, reward.EarnedFromRank() ? *RankRewardsContainer : *TerritoryRewardsContainer, true);
    }
    // Runs after the rewards are placed, so a list without children is one that no reward went to.
    for (Object* container : {RankRewardsContainer.Get(), TerritoryRewardsContainer.Get()}) {
        if (container->ChildCount() == 0) {
            ListRow(Caption("No rewards this season")).AddTo(*container);
        }
    }
}

// A rank reward with equal RankMin and RankMax shows a single rank; 2 and 5 show both, joined by "
// - ". A territory reward shows its count, as "1 territory" or "3 territories".
std::string ClanWarRewardsScene::EarnRequirement(const ClanWarReward& reward) {
    if (reward.EarnedFromRank()) {
        std::string text = fmt::format("{}{}", reward.RankMin, SharedUtility::NumberSuffix(reward.RankMin));
        if (reward.RankMax != reward.RankMin) {
            text += fmt::format(" - {}{}", reward.RankMax, SharedUtility::NumberSuffix(reward.RankMax));
        }
        return text;
    }
    return fmt::format("{} {}", reward.NumTerritories, reward.NumTerritories == 1 ? "territory" : "territories");
}

// Shared with the news dialog, which passes false for showEarnRequirement because the heading of
// its card already tells how the reward was earned.
void ClanWarRewardsScene::AddReward(const ClanWarReward& reward, Object& container, bool showEarnRequirement) {
    ListRow(Glyph("redeem").Tint(Theme::kPrize),
            showEarnRequirement
                ? Paragraph(EarnRequirement(reward)).Bold().Centered().MinWidth(kRequirementWidth).Named("Requirement")
                : Fragment(),
            Paragraph(reward.RewardDescription()).Grow().Named("Description"))
        .Named("row")
        .AddTo(container);
}

// The news.

ClanWarNewsDialog::ClanWarNewsDialog(StackRef stack) : Dialog(stack) {}

void ClanWarNewsDialog::Build() {
    DialogWindow("Clan War News", Column().As(MainContainer).Gap(Theme::kItemGap),
                 Actions(SecondaryButton("Close", Bind([this] { Close(); }))));
}

// Puts everything unclaimed in one dialog. The map is set before the rows, since AddTerritory
// looks up names in it, and InitInternal comes last, since it sends the lists that the rows have
// filled.
ClanWarNewsDialog& ClanWarNewsDialog::InitAll(Object& container, StackRef stack, const GetClanWarReturn& data,
                                              std::shared_ptr<const MapDetails> map) {
    ClanWarNewsDialog& dialog = MakeDialog<ClanWarNewsDialog>(container, stack);
    dialog._map = std::move(map);
    for (const ClanWarFinalRankInfo& rank : data.UnclaimedFinalRanks) {
        dialog.AddFinalRank(rank);
    }
    for (const ClanWarTerritoryInfo& territory : data.UnclaimedTerritories) {
        dialog.AddTerritory(data.War.ID, territory);
    }
    dialog.InitInternal();
    return dialog;
}

// The same steps as InitAll for a single territory, whether or not it has been claimed.
ClanWarNewsDialog& ClanWarNewsDialog::InitTerritory(Object& container, StackRef stack, int warID,
                                                    const ClanWarTerritoryInfo& data,
                                                    std::shared_ptr<const MapDetails> map) {
    ClanWarNewsDialog& dialog = MakeDialog<ClanWarNewsDialog>(container, stack);
    dialog._map = std::move(map);
    dialog.AddTerritory(warID, data);
    dialog.InitInternal();
    return dialog;
}

// Takes no map, because a final rank row names no territory.
ClanWarNewsDialog& ClanWarNewsDialog::InitFinalRanks(Object& container, StackRef stack,
                                                     const ClanWarFinalRankInfo& data) {
    ClanWarNewsDialog& dialog = MakeDialog<ClanWarNewsDialog>(container, stack);
    dialog.AddFinalRank(data);
    dialog.InitInternal();
    return dialog;
}

// Makes two requests in turn and opens the dialog only when both have answered.
void ClanWarNewsDialog::InitTerritoryStatic(StackRef stack, int warID, TerritoryIDType terrID) {
    Message::ClanWarGetTerritoryInfoAsync(
        SignIn::AuthOpt(), warID, terrID,
        WaitDialogVM::During(stack, "Loading...", "ClanWarGetTerritoryInfo",
                             [stack, warID](Reply<std::optional<ClanWarTerritoryInfo>> reply) {
                                 ClanWarTerritoryInfo data = reply.Require();
                                 // The map can be asked for only now, because its id arrives with
                                 // the territory. The data is copied into the callback, as the
                                 // reply is gone by the time the map comes.
                                 MapDetailsCacheManager::GetMap2(
                                     stack, data.MapID, [stack, warID, data](std::shared_ptr<const MapDetails> map) {
                                         InitTerritory(PersistantDialogsOf(stack), stack, warID, data, std::move(map));
                                     });
                             }));
}

// Needs a signed-in player with a clan, because the clan's id is part of the request; otherwise it
// explains this and sends nothing.
void ClanWarNewsDialog::InitFinalRanksStatic(StackRef stack, int warID) {
    const Player* player = SignIn::IsSignedIn() ? SignIn::CurrentPlayerOpt() : nullptr;
    if (!player || !player->ClanID) {
        AlertVM::DoPopup(stack, "You must be in a clan to see final ranks.");
        return;
    }
    Message::ClanWarGetFinalRankInfoAsync(
        SignIn::AuthOpt(), warID, *player->ClanID,
        WaitDialogVM::During(stack, "Loading...", "ClanWarGetFinalRankInfo",
                             [stack](Reply<std::optional<ClanWarFinalRankInfo>> reply) {
                                 // Tested before Require, so that a clan without a rank in this
                                 // war gets a plain message instead of an error.
                                 if (reply.Is(ErrorTypes::KeyNotFound)) {
                                     AlertVM::DoPopup(stack, "Your clan was not involved in this war");
                                     return;
                                 }
                                 InitFinalRanks(PersistantDialogsOf(stack), stack, reply.Require());
                             }));
}

// FinalRank must be set, as it is dereferenced below. The row claims by war id alone and passes no
// territories.
void ClanWarNewsDialog::AddFinalRank(const ClanWarFinalRankInfo& data) {
    Assert::Fatal(data.FinalRank.has_value(), "No rank");
    const std::vector<ClanWarReward> rewards = data.RewardsList();
    // Without rewards the row has no Claim button, so the player could never clear it. It is
    // queued here for InitInternal to acknowledge.
    if (data.Claimed == false && rewards.empty()) {
        _autoAcknowledgeRanks.push_back(data.War.ID);
    }
    const int rank = *data.FinalRank;
    AddRow(
        fmt::format("{} Final Rank: {}{}", ClanWar::SeasonName(data.War.ID), rank, SharedUtility::NumberSuffix(rank)),
        rewards, data.Claimed, {data.War.ID}, {});
}

// Queues a territory without rewards under its war, so that one request can acknowledge
// territories of several wars.
void ClanWarNewsDialog::AddTerritory(int warID, const ClanWarTerritoryInfo& data) {
    const std::vector<ClanWarReward> rewards = data.RewardsList();
    if (data.Claimed == false && rewards.empty()) {
        _autoAcknowledgeTerritories[warID].push_back(data.TerritoryID);
    }
    // The claim for this row names just this territory: territory 12 of war 7 gives no war ids and
    // the map {7: [12]}.
    AddRow("Earned territory: " + TerritoryName(_map, data.TerritoryID), rewards, data.Claimed, {},
           {{warID, {data.TerritoryID}}});
}

// Adds one card whose button claims exactly the war ids and territories passed in, independently
// of the other rows.
void ClanWarNewsDialog::AddRow(const std::string& header, const std::vector<ClanWarReward>& rewards,
                               std::optional<bool> claimed, std::vector<int> warIDs,
                               Dictionary<int, std::vector<TerritoryIDType>> terrIDs) {
    ObjectRef rewardsContainer;
    ButtonRef claimBtn;
    // An empty optional does not equal false, so an unknown claim state shows the rewards but
    // offers no button.
    const bool claimable = SignIn::IsSignedIn() && !rewards.empty() && claimed == false;
    CardPanel(
        Heading(RichTextUtility::Literal(header)).Centered(),
        rewards.empty() ? Caption("No rewards").Centered() : Fragment(), List().As(rewardsContainer),
        claimable
            ? Row(Spacer(), PrimaryButton(claimBtn, "Claim").WithIcon("redeem").MinWidth(kClaimWidth).Named("ClaimBtn"),
                  Spacer())
            : Fragment())
        .Named("row")
        .AddTo(*MainContainer);
    for (const ClanWarReward& reward : rewards) {
        ClanWarRewardsScene::AddReward(reward, *rewardsContainer, false);
    }
    if (claimable) {
        Button& button = *claimBtn;
        // The handler keeps its own rewards and ids, because it runs long after the arguments of
        // AddRow are gone. The button is held by reference so that Claim can relabel it.
        button.Clicked.Add(*this, [this, &button, rewards, warIDs = std::move(warIDs), terrIDs = std::move(terrIDs)] {
            Claim(button, rewards, warIDs, terrIDs);
        });
    }
}

// Relies on the order of the enum, from APBoost to FreeCachePower. A new reward type must fall
// inside this range and also be handled in AwardReward, or it cannot be claimed.
bool ClanWarNewsDialog::KnowsAll(const std::vector<ClanWarReward>& rewards) {
    return std::ranges::all_of(rewards, [](const ClanWarReward& reward) {
        return reward.Type >= ClanWarRewardType::APBoost && reward.Type <= ClanWarRewardType::FreeCachePower;
    });
}

// Runs in stages: check the types, refresh the Idle state if there is a hook for it, note the
// claim, ask the server, and let Take act on the reply. A stop before the note leaves nothing
// behind on the device.
void ClanWarNewsDialog::Claim(Button& button, std::vector<ClanWarReward> rewards, std::vector<int> warIDs,
                              Dictionary<int, std::vector<TerritoryIDType>> terrIDs) {
    // Every reward is looked at before the server is told, so that a reward this version cannot apply is never
    // marked as collected.
    if (!KnowsAll(rewards)) {
        AlertVM::DoPopup(Stack(),
                         "This reward is not supported by your version of Quorvel.  Please update the app, "
                         "then claim it again.");
        return;
    }
    const Action send = Bind([this, &button, rewards, warIDs, terrIDs] {
        ClanWarIdleHooks& idle = ClanWarIdle();
        // Looked at inside the action, after any refresh, because the rewards need an Idle player
        // to go to. Exists is itself a hook and may be unset.
        if (!idle.Exists || !idle.Exists()) {
            AlertVM::DoPopup(Stack(),
                             "Please click the Idle link on the main menu, then try claiming this reward again.");
            return;
        }
        const ClanWarClaim claim{.WarIDs = warIDs, .Territories = terrIDs, .Rewards = rewards};
        // Must come before the request: if the app closes or the answer is lost, this note is all
        // that TakeUnsaved has to send the claim again.
        ClanWarClaims::Note(claim);
        Message::ClanWarClaimAsync(
            SignIn::AuthOpt(), warIDs, terrIDs, true,
            WaitDialogVM::During(
                Stack(), "Claiming reward...", "ClanWarClaim", Bind([this, &button, claim](const Reply<>& reply) {
                    // Take throws when the server refuses or cannot be reached, so the lines below
                    // are skipped and the button stays usable for another try. Both of its normal
                    // results end with the button disabled.
                    if (ClanWarClaims::Take(Stack(), claim, reply) == ClanWarClaims::Taken::HeldAlready) {
                        AlertVM::DoPopup(Stack(), "You have already claimed this reward.");
                    }
                    button.SetText("Claimed!");
                    button.SetInteractable(false);
                })));
    });
    // With a refresh hook the claim is sent as its continuation, and a failed refresh shows the
    // connection dialog instead; nothing has been noted by then.
    if (ClanWarIdle().Refresh) {
        ClanWarIdle().Refresh(Stack(), "Claiming reward...", send,
                              [stack = &Stack()] { CouldNotConnectDialog::Show(*stack, "ClanWarsNewsDialog"); });
    } else {
        send();
    }
}

// Builds the keys under which the Idle player remembers collected rewards. After the prefix, the
// rank of war 7 gives "7_Rank" and its territory 12 gives "7_12". The keys are saved with the
// player, so a changed format would make rewards already held look uncollected.
std::vector<std::string> ClanWarNewsDialog::ClaimMarks(const std::vector<int>& warIDs,
                                                       const Dictionary<int, std::vector<TerritoryIDType>>& terrIDs) {
    std::vector<std::string> marks;
    for (const int war : warIDs) {
        marks.push_back(fmt::format("{}{}_Rank", KelvPlayer::kClanWarClaimPrefix, war));
    }
    for (const auto& [war, territories] : terrIDs) {
        for (const TerritoryIDType territory : territories) {
            marks.push_back(fmt::format("{}{}_{}", KelvPlayer::kClanWarClaimPrefix, war, territory.GetValue()));
        }
    }
    return marks;
}

// Changes the player directly but neither saves nor sets marks; Take does both afterwards. Returns
// the artifacts created, so that they can be shown, and an empty list for the other kinds.
std::vector<std::shared_ptr<KelvArtifact>> ClanWarNewsDialog::AwardReward(const ClanWarReward& reward,
                                                                          KelvPlayer& player) {
    const auto addPower = [&](KelvPowerType type) {
        // Powers are counted in whole units, so the reward's value is rounded before it is added
        // to what the player has.
        player.Powers[type] += SharedUtility::Round(reward.Value);
        return std::vector<std::shared_ptr<KelvArtifact>>{};
    };
    // Boosts are dealt with before the switch, which therefore has no cases for them.
    if (IsBoost(reward.Type)) {
        // Before the server's clock is known the device's serves: the claim is already recorded by then, and
        // failing here would lose the reward.
        const DateTime now = ServerTimeVM::Available() ? ServerTimeVM::Now() : TimeZk::Now();
        // Replaces a running boost of the same type rather than extending it: with 5 days left, a
        // new claim ends 14 days from now, not 19.
        player.ActiveClanRewards[reward.Type] = {.Value = reward.Value, .ExpirationDate = now + kBoostLasts};
        return {};
    }
    switch (reward.Type) {
        case ClanWarRewardType::PoorArtifact:
        case ClanWarRewardType::CommonArtifact:
        case ClanWarRewardType::UncommonArtifact:
        case ClanWarRewardType::RareArifact:
        case ClanWarRewardType::EpicArtifact:
        case ClanWarRewardType::LegendaryArtifact: {
            // The rarity is the distance from PoorArtifact, so that type gives rarity value 0 and
            // the one two places after it gives 2. Both enums must keep the same order without
            // gaps.
            const auto rarity = static_cast<KelvArtifactRarity>(static_cast<int>(reward.Type) -
                                                                static_cast<int>(ClanWarRewardType::PoorArtifact));
            std::vector<std::shared_ptr<KelvArtifact>> granted;
            // Value is a count here: 2 grants two artifacts, and zero or less grants none.
            for (int i = 0; i < reward.Value; ++i) {
                granted.push_back(player.CreateAndGrantArtifact(rarity));
            }
            return granted;
        }
        case ClanWarRewardType::FreeCoins: return {};  // the server shares them out among the clan
        case ClanWarRewardType::EveryPower:
            // Both ends are included, and each power gets the full value rather than a share. A
            // power type added outside these two ends would be left out.
            for (int type = static_cast<int>(KelvPowerType::AdvanceTimeHour);
                 type <= static_cast<int>(KelvPowerType::MultiLevel); ++type) {
                addPower(static_cast<KelvPowerType>(type));
            }
            return {};
        case ClanWarRewardType::MultiLevelPower: return addPower(KelvPowerType::MultiLevel);
        case ClanWarRewardType::InspireMercsPower: return addPower(KelvPowerType::InspireMercenaries);
        case ClanWarRewardType::TimeWarpPower: return addPower(KelvPowerType::AdvanceTimeHour);
        case ClanWarRewardType::FreeCachePower: return addPower(KelvPowerType::FreeCache);
        default: throw std::logic_error("Reward type");
    }
}

// Opens the dialog, then quietly acknowledges the rows that had nothing to claim. Must follow the
// adding of rows, which fills the two lists.
void ClanWarNewsDialog::InitInternal() {
    StartDialog();
    if (!SignIn::IsSignedIn() || (_autoAcknowledgeRanks.empty() && _autoAcknowledgeTerritories.empty())) {
        return;
    }
    LoggingVM::Log("ClanWarsNewsDialog", "Auto acknowledging");
    // Neither noted nor passed to Take, because there is nothing to grant. The callback captures
    // nothing, so it does not depend on the dialog still being open.
    Message::ClanWarClaimAsync(SignIn::AuthOpt(), _autoAcknowledgeRanks, _autoAcknowledgeTerritories, false,
                               [](const Reply<>& reply) {
                                   // Already being recorded is the state that was wanted, so this
                                   // is no error.
                                   if (reply.Is(ErrorTypes::AlreadyClaimed)) {
                                       return;
                                   }
                                   reply.ThrowIfError();
                                   LoggingVM::Log("ClanWarsNewsDialog", "Auto acknowledge complete");
                               });
}

}  // namespace quorvel

// The claims that the device has not yet seen through.

namespace quorvel::ClanWarClaims {
namespace {

constexpr const char* kArea = "ClanWarClaims";
/// In the signed-in player's bucket, beside the Idle player whose rewards they are.
constexpr const char* kStorageKey = "ClanWarClaimsUnsaved";

// JSON object keys are strings, so war ids become text: war 7 with territories 12 and 15 is
// written as {"7": [12, 15]}. The serialized rewards are parsed again so that they nest as JSON
// instead of as one quoted string.
JsonValue Write(const ClanWarClaim& claim) {
    JsonValue territories = JsonValue::object();
    for (const auto& [war, ids] : claim.Territories) {
        JsonValue list = JsonValue::array();
        for (const TerritoryIDType id : ids) {
            list.push_back(id.GetValue());
        }
        territories[std::to_string(war)] = std::move(list);
    }
    return {{"WarIDs", claim.WarIDs},
            {"Territories", std::move(territories)},
            {"Rewards", JsonValueUtility::Parse(ClanWarReward::SerializeList(claim.Rewards))}};
}

// The reverse of Write. It must rebuild a claim equal to the one noted, since Note and Forget find
// claims by comparison. A missing field or a wrong type throws, which Unsaved handles.
ClanWarClaim Read(const JsonValue& json) {
    ClanWarClaim claim;
    for (const JsonValue& war : JsonValueUtility::AsArrayOrThrow(json.at("WarIDs"), "WarIDs")) {
        claim.WarIDs.push_back(war.get<int>());
    }
    for (const auto& [war, ids] : json.at("Territories").items()) {
        // Taken before the loop over ids, so that a war with an empty list still gets its entry.
        std::vector<TerritoryIDType>& list = claim.Territories[std::stoi(war)];
        for (const JsonValue& id : JsonValueUtility::AsArrayOrThrow(ids, "Territories")) {
            list.emplace_back(id.get<int>());
        }
    }
    claim.Rewards = ClanWarReward::DeserializeList(json.at("Rewards"));
    return claim;
}

// Writes the whole list over the old one, so callers read it with Unsaved, change it and pass it
// back complete. An empty list removes the key.
void Store(const std::vector<ClanWarClaim>& claims) {
    const LocalStorageVM::Bucket bucket = LocalStorageVM::PlayerSpecificBucket();
    if (claims.empty()) {
        bucket->DeleteValue(kStorageKey);
        return;
    }
    JsonValue list = JsonValue::array();
    for (const ClanWarClaim& claim : claims) {
        list.push_back(Write(claim));
    }
    bucket->SetValue(kStorageKey, list.dump());
}

// Reads the stored list afresh, so notes added while a request was running are kept.
void Forget(const ClanWarClaim& claim) {
    std::vector<ClanWarClaim> claims = Unsaved();
    // The result is the leftover tail to erase. If it is empty the claim was not noted, and
    // storage is left untouched.
    const auto kept = std::ranges::remove(claims, claim);
    if (kept.begin() != kept.end()) {
        claims.erase(kept.begin(), kept.end());
        Store(claims);
    }
}

// For claims finished by TakeUnsaved, where the player has pressed nothing and needs to be told
// why rewards appear. Lists one description per line.
std::string GrantedText(const ClanWarClaim& claim) {
    std::vector<std::string> what;
    std::ranges::transform(claim.Rewards, std::back_inserter(what),
                           [](const ClanWarReward& reward) { return reward.RewardDescription(); });
    return fmt::format("Quorvel closed before the clan war reward that you claimed was saved.  It is yours now:\n\n{}",
                       SharedUtility::JoinToStrings(what, "\n"));
}

}  // namespace

// Stores a claim once even if the player presses Claim again after a lost connection, so that
// TakeUnsaved does not send it twice.
void Note(const ClanWarClaim& claim) {
    std::vector<ClanWarClaim> claims = Unsaved();
    if (std::ranges::find(claims, claim) == claims.end()) {
        claims.push_back(claim);
        Store(claims);
    }
}

// Returns an empty list when nothing is stored. One unreadable claim discards the whole record, as
// the text is read as a unit.
std::vector<ClanWarClaim> Unsaved() {
    const LocalStorageVM::Bucket bucket = LocalStorageVM::PlayerSpecificBucket();
    const std::optional<std::string> stored = bucket->Get<std::string>(kStorageKey);
    std::vector<ClanWarClaim> claims;
    if (!stored) {
        return claims;
    }
    try {
        const JsonValue list = JsonValueUtility::Parse(*stored);
        for (const JsonValue& json : JsonValueUtility::AsArrayOrThrow(list, kStorageKey)) {
            claims.push_back(Read(json));
        }
    } catch (const std::exception& error) {
        // Nothing can be sent again from a record that cannot be read; its rows still show as the server keeps them.
        LoggingVM::Log(kArea, "Dropping unreadable claims: {}", error.what());
        bucket->DeleteValue(kStorageKey);
        // Claims read before the error are dropped too, matching the storage that was just
        // cleared.
        claims.clear();
    }
    return claims;
}

// Turns the server's answer into rewards on the player. Current is called without a test, so an
// Idle player must exist when this runs. Errors other than AlreadyClaimed are thrown, with nothing
// granted.
Taken Take(StackRef stack, const ClanWarClaim& claim, const Reply<>& reply) {
    // AlreadyClaimed passes on, because the server may have recorded the claim while this device
    // never got to apply it. The marks below decide that.
    if (reply.Error && !reply.Is(ErrorTypes::AlreadyClaimed)) {
        // A claim whose answer never came may still have been recorded: it is sent again later.
        if (!reply.Is(ErrorTypes::CouldNotConnect)) {
            Forget(claim);
        }
        // Thrown for a lost connection as well, but then the note is still stored.
        reply.ThrowIfError();
    }
    ClanWarIdleHooks& hooks = ClanWarIdle();
    KelvPlayer& player = hooks.Current();
    const std::vector<std::string> marks = ClanWarNewsDialog::ClaimMarks(claim.WarIDs, claim.Territories);
    // One missing mark is enough to count as not held. If the server recorded a claim but the app
    // closed before saving, the marks are absent and the rewards are granted now.
    const bool held = std::ranges::all_of(marks, [&](const std::string& mark) { return player.HasReward(mark); });
    if (reply.Is(ErrorTypes::AlreadyClaimed) && held) {
        // Collected before and saved with the Idle player, on this device or another: nothing is given twice.
        Forget(claim);
        return Taken::HeldAlready;
    }
    std::vector<std::shared_ptr<KelvArtifact>> granted;
    for (const ClanWarReward& reward : claim.Rewards) {
        std::ranges::move(ClanWarNewsDialog::AwardReward(reward, player), std::back_inserter(granted));
    }
    // Set after the awards and before the save, so that rewards and marks are saved together. If
    // an award throws, neither the marks nor Forget are reached and the note remains.
    for (const std::string& mark : marks) {
        player.SetReward(mark, true);
    }
    if (hooks.Save) {
        hooks.Save("ClanWarReward");
    }
    // Comes after the save. If the app closes between the two, the claim is sent again, and the
    // saved marks turn an AlreadyClaimed reply into HeldAlready.
    Forget(claim);
    // Only the display depends on this hook; the artifacts already belong to the player.
    if (hooks.ShowClaimedArtifact) {
        for (auto& artifact : granted) {
            hooks.ShowClaimedArtifact(stack, std::move(artifact));
        }
    }
    return Taken::Granted;
}

// Runs without the player asking, so it returns silently when there is nobody signed in, no Idle
// player or no note. Sign-in is tested before Unsaved, which reads the storage of the signed-in
// player.
void TakeUnsaved(StackRef stack) {
    ClanWarIdleHooks& hooks = ClanWarIdle();
    if (!SignIn::IsSignedIn() || !hooks.Exists || !hooks.Exists()) {
        return;
    }
    std::vector<ClanWarClaim> claims = Unsaved();
    if (claims.empty()) {
        return;
    }
    LoggingVM::Log(kArea, "Sending {} claims again", claims.size());
    const Action send = [stack, claims = std::move(claims)] {
        // Each claim is its own request with its own copy in the callback, so a refusal of one
        // does not affect the others.
        for (const ClanWarClaim& claim : claims) {
            Message::ClanWarClaimAsync(
                SignIn::AuthOpt(), claim.WarIDs, claim.Territories, true, [stack, claim](const Reply<>& reply) {
                    // Kept for a later start while the server cannot be reached or the Idle player is gone.
                    const ClanWarIdleHooks& idle = ClanWarIdle();
                    // Checked again because the Idle player may have gone since the request was
                    // sent. Returning before Take leaves the note in place.
                    if (reply.Is(ErrorTypes::CouldNotConnect) || !idle.Exists || !idle.Exists()) {
                        return;
                    }
                    try {
                        // A popup follows only when something was granted now; HeldAlready passes
                        // without a word, and Take has then removed the note.
                        if (Take(stack, claim, reply) == Taken::Granted) {
                            AlertVM::DoPopup(stack, GrantedText(claim));
                        }
                    } catch (const ServerException& refused) {
                        // Such as a clan left meanwhile: nothing was granted, and the player asked for nothing now.
                        LoggingVM::Log(kArea, "The claim was refused: {}", ToString(refused.ErrorType));
                    }
                });
        }
    };
    // If the refresh fails nothing is sent and the notes stay as they are, so only a log line is
    // needed.
    if (hooks.Refresh) {
        hooks.Refresh(stack, "Claiming reward...", send, [] { LoggingVM::Log(kArea, "Kept for the next start"); });
    } else {
        send();
    }
}

}  // namespace quorvel::ClanWarClaims
