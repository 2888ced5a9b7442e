/*
 * Fills two list dialogs from the session scene's sets of locations: powers waiting to be claimed,
 * and dig sites waiting to be dug. ListRewards turns a set of location names into sorted entries,
 * and each Build makes one row per entry, with a button that acts on that entry. Both dialogs
 * clear the scene's cache before reading it. Install puts the functions that open them into the
 * scene's hooks, so the scene can show them without naming these classes.
 */
#include "client/idle/dialogs/locations/kelv_location_lists.hpp"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The cost and the power's name take one width in every row, so that the locations after them line up.
constexpr float kCostWidth = 80;
constexpr float kPowerNameWidth = 100;

/// One row of a list: the button, then its texts.
Object& AddRow(Object& container) {
    return Row()
        .Gap(Theme::kTightGap)
        .Padding(Theme::kDenseGap)
        .Align(Alignment::MiddleLeft)
        .Named("row")
        .AddTo(container);
}

Node Empty(const char* text) {
    return Caption(text);
}

/// A reward of the kind a list shows, with the place that holds it.
template <typename Item>
struct Listed {
    std::string Location;
    Item Reward;
};

/// The places of `locations` whose reward holds the list's kind (`pick` gives it, or nothing), in the order of `key`,
/// places of the same key as the set gives them.
template <typename Pick, typename Key>
auto ListRewards(KelvSessionScene& root, const HashSet<std::string>& locations, Pick pick, Key key) {
    using Item = std::remove_cvref_t<decltype(*pick(std::declval<const KelvReward&>()))>;
    // The reward's value is copied into the entry, so the list does not depend on the level's
    // reward objects once it is built.
    std::vector<Listed<Item>> entries;
    for (const std::string& location : locations) {
        const KelvReward* reward = root.Session->Level().GetReward(location);
        // A location without a reward, or whose reward is of another kind, is left out of the
        // list.
        if (reward && pick(*reward)) {
            entries.push_back({location, *pick(*reward)});
        }
    }
    // Ascending by key. The stable sort keeps ties in the set's order: costs 50, 20, 50 become 20,
    // 50, 50, with the first 50 still ahead of the second.
    std::ranges::stable_sort(entries, {}, [&](const Listed<Item>& e) { return key(e.Reward); });
    return entries;
}

}  // namespace

UnclaimedPowersDialog::UnclaimedPowersDialog(StackRef stack, KelvSessionScene& root)
    : Dialog(std::move(stack)), _root(root) {}

void UnclaimedPowersDialog::Build() {
    // This must come before the set is read below, so that the list is worked out afresh and not
    // taken from an earlier answer.
    _root.ClearUnclaimedPowersCache();
    const auto entries = ListRewards(
        _root, _root.UnclaimedPowers(), [](const KelvReward& reward) { return reward.Power; },
        [](KelvPowerType power) { return static_cast<int>(power); });

    // The window has to be made first: it sets Container, which the rows below are added to. The
    // empty-list text is hidden as soon as there is one entry.
    DialogWindow("Unclaimed powers",
                 Column(Empty("There are no powers to claim.").Hidden(!entries.empty())).Gap(0).As(Container),
                 Actions(CancelButton("Close")));
    for (const auto& entry : entries) {
        Object& row = AddRow(*Container);
        ButtonRef claim;
        PrimaryButton(claim, "Claim").AddTo(row);
        Line(KelvPower::Name(entry.Reward)).Width(kPowerNameWidth).AddTo(row);
        Line(RichTextUtility::Literal(_root.Session->GetLocationName(entry.Location))).Grow().AddTo(row);
        // The entry is captured by value because `entries` ends with Build, long before a click. A
        // claim that returns false leaves the list open.
        claim->Clicked.Add(*this, [this, entry] {
            if (_root.ClaimPower(KelvRewardLocation(entry.Location), KelvPower::Name(entry.Reward))) {
                CloseDialog();
            }
        });
        ClaimButtons.push_back(claim);
    }
}

UndugDigSitesDialog::UndugDigSitesDialog(StackRef stack, KelvSessionScene& root)
    : Dialog(std::move(stack)), _root(root) {}

void UndugDigSitesDialog::Build() {
    _root.ClearUndugDigCache();
    // The cost is the key, so the cheapest site comes first.
    const auto entries = ListRewards(
        _root, _root.UndugDigSites(), [](const KelvReward& reward) { return reward.DigSite; },
        [](const KelvDigSite& site) { return site.Cost; });

    DialogWindow("Undug dig sites",
                 Column(Empty("There are no dig sites to dig.").Hidden(!entries.empty())).Gap(0).As(Container),
                 Actions(CancelButton("Close")));
    for (const auto& entry : entries) {
        Object& row = AddRow(*Container);
        ButtonRef dig;
        PrimaryButton(dig, "Dig").AddTo(row);
        Line(KelvPanelText::MoneyRichText(entry.Reward.Cost)).Width(kCostWidth).AddTo(row);
        Line(RichTextUtility::Literal(_root.Session->GetLocationName(entry.Location))).Grow().AddTo(row);
        // The scene is taken from the dialog before closing, so that opening the next dialog does
        // not read a member of the closed one.
        dig->Clicked.Add(*this, [this, entry] {
            KelvSessionScene& root = _root;
            CloseDialog();
            root.OpenDigSiteDialog(entry.Reward, entry.Location);
        });
        DigButtons.push_back(dig);
    }
}

void KelvLocationLists::Install() {
    // The hook captures nothing and gets the scene on each call, so one installation serves
    // whichever scene calls it.
    KelvSessionScene::DialogHooks().UnclaimedPowers = [](KelvSessionScene& root) -> Object* {
        return &ShowSoleDialog<UnclaimedPowersDialog>(root.GenericContainer(), root.Stack(), root).Owner();
    };
    KelvSessionScene::DialogHooks().UndugDigSites = [](KelvSessionScene& root) -> Object* {
        return &ShowSoleDialog<UndugDigSitesDialog>(root.GenericContainer(), root.Stack(), root).Owner();
    };
}

}  // namespace quorvel
