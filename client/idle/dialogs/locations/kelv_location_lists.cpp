#include "client/idle/dialogs/locations/kelv_location_lists.hpp"

#include <algorithm>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// One row of a list: the button, then its texts.
Object& AddRow(Object& container) {
    return Row().Gap(4).Padding(2).Align(Alignment::MiddleLeft).Named("row").AddTo(container);
}

Node Empty(const char* text) {
    return Caption(text);
}

}  // namespace

UnclaimedPowersDialog::UnclaimedPowersDialog(StackRef stack, KelvSessionScene& root)
    : Dialog(std::move(stack)), _root(root) {}

void UnclaimedPowersDialog::Build() {
    _root.ClearUnclaimedPowersCache();
    struct Entry {
        std::string Location;
        KelvPowerType Power;
    };
    std::vector<Entry> entries;
    for (const std::string& location : _root.UnclaimedPowers()) {
        const KelvReward* reward = _root.Session->Level().GetReward(location);
        if (reward && reward->Power) {
            entries.push_back({location, *reward->Power});
        }
    }
    std::ranges::stable_sort(entries, {}, [](const Entry& e) { return static_cast<int>(e.Power); });

    DialogWindow("Unclaimed powers",
                 Column(Empty("There are no powers to claim.").Hidden(!entries.empty())).Gap(0).As(Container),
                 Actions(CancelButton("Close")));
    for (const Entry& entry : entries) {
        Object& row = AddRow(*Container);
        ButtonRef claim;
        PrimaryButton(claim, "Claim").AddTo(row);
        Line(KelvPower::Name(entry.Power)).Width(100).AddTo(row);
        Line(RichTextUtility::Literal(_root.Session->GetLocationName(entry.Location))).Grow().AddTo(row);
        claim->Clicked.Add(*this, [this, entry] {
            Audio::PlayButtonTick("UnclaimedPowersDialog.Claim");
            if (_root.ClaimPower(KelvRewardLocation(entry.Location), KelvPower::Name(entry.Power))) {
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
    struct Entry {
        std::string Location;
        KelvDigSite Site;
    };
    std::vector<Entry> entries;
    for (const std::string& location : _root.UndugDigSites()) {
        const KelvReward* reward = _root.Session->Level().GetReward(location);
        if (reward && reward->DigSite) {
            entries.push_back({location, *reward->DigSite});
        }
    }
    std::ranges::stable_sort(entries, {}, [](const Entry& e) { return e.Site.Cost; });

    DialogWindow("Undug dig sites",
                 Column(Empty("There are no dig sites to dig.").Hidden(!entries.empty())).Gap(0).As(Container),
                 Actions(CancelButton("Close")));
    for (const Entry& entry : entries) {
        Object& row = AddRow(*Container);
        ButtonRef dig;
        PrimaryButton(dig, "Dig").AddTo(row);
        Line("<color=#BDAB27>￦" + LargeNumberFormatter::FormatNumber(entry.Site.Cost, true, 2, 0) + "</color>")
            .Width(80)
            .AddTo(row);
        Line(RichTextUtility::Literal(_root.Session->GetLocationName(entry.Location))).Grow().AddTo(row);
        dig->Clicked.Add(*this, [this, entry] {
            Audio::PlayButtonTick("UndugDigSitesDialog.Dig");
            KelvSessionScene& root = _root;
            CloseDialog();
            root.OpenDigSiteDialog(entry.Site, entry.Location);
        });
        DigButtons.push_back(dig);
    }
}

void KelvLocationLists::Install() {
    KelvSessionScene::DialogHooks().UnclaimedPowers = [](KelvSessionScene& root) -> Object* {
        return &ShowSoleDialog<UnclaimedPowersDialog>(root.GenericContainer(), root.Stack(), root).Owner();
    };
    KelvSessionScene::DialogHooks().UndugDigSites = [](KelvSessionScene& root) -> Object* {
        return &ShowSoleDialog<UndugDigSitesDialog>(root.GenericContainer(), root.Stack(), root).Owner();
    };
}

}  // namespace quorvel
