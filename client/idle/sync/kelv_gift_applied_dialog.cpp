#include "client/idle/sync/kelv_gift_applied_dialog.hpp"

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {

using namespace engine;

namespace {

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    LoggingVM::Log("KelvSessionScene", fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace

KelvGiftAppliedDialog::KelvGiftAppliedDialog(StackRef stack, std::string message, std::vector<KelvGiftLine> lines)
    : Dialog(std::move(stack)), _message(std::move(message)), _lines(std::move(lines)) {}

void KelvGiftAppliedDialog::Build() {
    DialogWindow("Gift received",
                 Row(Glyph("redeem", Theme::kFeatureIconSize).Tint(Theme::kPrize), Heading(TopMessage, _message).Grow())
                     .Gap(Theme::kItemGap)
                     .Hidden(_message.empty()),
                 Column().Gap(Theme::kTightGap).Named("MessagesContainer").As(MessagesContainer),
                 Actions(PrimaryButton(OkayBtn, "Okay")))
        .Width(Theme::kCompactDialogWidth);
    OkayBtn->Clicked.Add(*this, [this] { CloseDialog(); });
    for (const KelvGiftLine& line : _lines) {
        Node row = line.Resource ? Row(KelvPanelKit::ResourceIcon(*line.Resource), Line(line.Text).Grow())
                                       .Gap(Theme::kTightGap)
                                       .Named("ResourceLabelContainer")
                                 : Paragraph(line.Text);
        if (line.Spaced) {
            row = Column(row, Space(Theme::kTightGap));
        }
        Append(*MessagesContainer, {row});
    }
}

std::vector<KelvGiftLine> KelvGiftAppliedDialog::ApplyAndDescribe(KelvSessionScene& scene, const KelvGift& gift) {
    std::vector<KelvGiftLine> lines;
    ApplyGift(scene, gift,
              {.Line = [&](const std::string& text) { lines.push_back({.Text = text}); },
               .SpacedLine = [&](const std::string& text) { lines.push_back({.Text = text, .Spaced = true}); },
               .ResourceLine = [&](KelvResourceType type,
                                   const std::string& text) { lines.push_back({.Text = text, .Resource = type}); }});
    return lines;
}

void KelvGiftAppliedDialog::ApplyGift(KelvSessionScene& scene, const KelvGift& gift, const KelvGiftWriters& writers) {
    const auto line = [&](const std::string& text) {
        if (writers.Line) {
            writers.Line(text);
        }
    };
    const auto resourceLine = [&](KelvResourceType type, const std::string& text) {
        if (writers.ResourceLine) {
            writers.ResourceLine(type, text);
        }
    };
    KelvPlayer& player = KelvPlayerVM::Current();
    KelvSessionPlayer& sessionPlayer = *scene.SessionPlayer;
    if (gift.AP != 0) {
        player.AvailableAP += gift.AP;
        player.TotalAPEarned += gift.AP;
        KelvPlayerVM::Save("GiftedAP", false);
        line("Received " + ZkUtility::FormatFloat(gift.AP, 2) + " AP");
    }
    if (gift.BattlePoints != 0) {
        player.TotalBP += gift.BattlePoints;
        KelvPlayerVM::Save("GiftedBP", false);
        line(fmt::format("Received {} battle points", gift.BattlePoints));
    }
    if (gift.FreeAPReset) {
        line("Received a free AP reset.  Press the Reset button on the advancements tab.");
        player.HasFreeAPReset = true;
        KelvPlayerVM::Save("ApplyGiftFreeAPReset", false);
    }
    if (gift.ArtifactsOpt) {
        Rng& random = RandomUtility::RandomGenerator();
        const std::vector<KelvArtifactTemplate>& templates = KelvArtifactTemplate::All();
        for (const KelvGiftArtifact& artifact : *gift.ArtifactsOpt) {
            const KelvArtifactID id = artifact.ID.value_or(
                templates.at(static_cast<std::size_t>(random.Next(static_cast<int>(templates.size())))).ID);
            const KelvArtifactTemplate* kind = KelvArtifactTemplate::TryGetByID(id);
            if (!kind) {
                Log("Skipping a gift artifact of unknown kind {}", static_cast<int>(id));
                continue;
            }
            // Without a rarity a gift gives one of the ordinary ones, never above Rare.
            const KelvArtifactRarity rarity = artifact.Rarity.value_or(
                static_cast<KelvArtifactRarity>(random.Next(static_cast<int>(KelvArtifactRarity::Rare) + 1)));
            player.CreateAndGrantArtifact(rarity, id);
            line("Received a " + RarityName(rarity) + " artifact: " + kind->Name + "! See it on the advancements tab");
            KelvPlayerVM::Save("GiftedArtifact", false);
        }
        // The advancements tab shows the artifacts held.
        for (KelvTabBodyAP* tab : scene.Owner().GetAllInChildren<KelvTabBodyAP>()) {
            if (tab->IsBuilt()) {
                tab->RefreshArtifacts(true);
            }
        }
    }
    if (gift.Armies > 0) {
        sessionPlayer.AwardArmies(gift.Armies, KelvArmySource::Cache);
        KelvPlayerVM::Save("GiftedArmies", false);
        line("Received ₳" + LargeNumberFormatter::FormatNumber(gift.Armies, false, 2, 0) + " armies!");
    }
    if (gift.Money > 0) {
        sessionPlayer.AwardMoney(gift.Money, KelvMoneySource::Cache);
        KelvPlayerVM::Save("GiftedMoney", false);
        line("Received ￦" + LargeNumberFormatter::FormatNumber(gift.Money, false, 2, 0) + " Money");
    }
    if (gift.Cache > 0) {
        const double seconds = gift.Cache * 60;
        const KelvCache cache =
            KelvPower::GenerateCache(sessionPlayer, seconds, seconds, seconds, RandomUtility::RandomGenerator(), true);
        cache.Apply(sessionPlayer, 1);
        KelvPlayerVM::Save("GiftedCache", false);
        if (writers.SpacedLine) {
            writers.SpacedLine("Received a cache with the following:");
        }
        if (cache.Money > 0) {
            line("￦" + LargeNumberFormatter::FormatNumber(cache.ActualMoney(sessionPlayer), false, 2, 0) + " Money");
        }
        if (cache.Armies > 0) {
            line("₳" + LargeNumberFormatter::FormatNumber(cache.ActualArmies(sessionPlayer), false, 2, 0) + " Armies");
        }
        for (const auto& [type, amount] : cache.Resources) {
            const double actual = cache.ActualResources(type, sessionPlayer);
            if (actual > 0) {
                resourceLine(
                    type, LargeNumberFormatter::FormatNumber(actual, false, 2, 0) + " " + KelvResource::Get(type).Name);
            }
        }
    }
    if (gift.PowersOpt && !gift.PowersOpt->empty()) {
        for (const KelvPowerType power : *gift.PowersOpt) {
            player.Powers[power] += 1;
            line("Received Power: " + KelvPower::Name(power));
        }
        KelvPlayerVM::Save("GiftedPower", false);
        for (KelvTabBodyIAP* tab : scene.Owner().GetAllInChildren<KelvTabBodyIAP>()) {
            tab->Refresh();
        }
    }
    if (gift.ResourcesOpt) {
        line("Received Resources:");
        for (const auto& [type, amount] : *gift.ResourcesOpt) {
            sessionPlayer.AwardResources(type, amount);
            const KelvResource* resource = KelvResource::TryGet(type);
            resourceLine(type, LargeNumberFormatter::FormatNumber(amount, false, 2, 0) + " " +
                                   (resource ? resource->Name : std::string("?")));
        }
        KelvPlayerVM::Save("GiftedResources", false);
    }
}

}  // namespace quorvel
