#include "client/screens/account/profile/achievements_scene.hpp"

#include <limits>

#include <fmt/format.h>

#include "client/screens/account/profile/achievement_row.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/protocol/achievements/achievement_list.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

void AchievementRow::Create(StackRef stack, const Achievement& achievement, Object& parent) {
    ButtonRef help;
    ListRow(IconTile(achievement.IsTrophy() ? "emoji_events" : "military_tech",
                     achievement.IsTrophy() ? Tone::Warning : Tone::Accent, Theme::kCompactControlHeight)
                .Named("img"),
            Line(achievement.Name).Named("Achievement").Grow(),
            IconButton(help, "help").Hidden(achievement.Description.empty()))
        .Named("Row")
        .AddTo(parent);
    if (!achievement.Description.empty()) {
        help->Clicked.Add(*help, [stack, text = achievement.Description] { AlertVM::DoPopup(stack, text); });
    }
}

AchievementsScene::AchievementsScene(StackRef stack, PlayerIDType playerID)
    : Screen(stack, "Achievements"), _playerID(playerID) {}

void AchievementsScene::Open(StackRef stack, PlayerIDType playerID) {
    AchievementsScene& screen = MakeScreen<AchievementsScene>(stack, playerID);
    Message::GetAchievementsAsync(
        playerID, WaitDialogVM::During(stack, "Getting achievements...", "GetAchievements",
                                       screen.Bind([&screen](Reply<std::optional<GetAchievementsReturn>> reply) {
                                           screen._player = reply.Require();
                                           screen.HeaderLabel->SetText(RichTextUtility::Literal(screen._player.Name) +
                                                                       " Achievements");
                                           screen.InitUnearned();
                                           screen.InitEarned();
                                           screen.Push();
                                       })));
}

bool AchievementsScene::IsOwn() const {
    return SignIn::PlayerIDOrNull() == _playerID;
}

void AchievementsScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Heading({HeaderLabel, ""}),
                      Section({UnearnedHeader, ""}, List().As(TopUnearnedAchievementsContainer)).As(UnearnedContainer),
                      Section({EarnedHeader, ""}, List().As(TopEarnedAchievementsContainer)),
                      Row(Spacer(), SecondaryButton(ShowAllEarnedBtn, "").Small()))
                   .Gap(Theme::kGroupGap));
}

void AchievementsScene::InitUnearned() {
    UnearnedContainer->SetActive(IsOwn());
    if (!IsOwn()) {
        return;
    }
    const bool invited = SignIn::CurrentPlayer().InvitedBy.has_value();
    std::vector<Achievement> candidates;
    for (const Achievement& achievement : AchievementList::All()) {
        if (AchievementList::ShowAvailableAchievement(achievement, invited) &&
            std::ranges::find(_player.Achievements, achievement.Enum) == _player.Achievements.end()) {
            candidates.push_back(achievement);
        }
    }
    const auto shown = AchievementList::UnearnedAchievementsToShow(std::move(candidates), !App().Profile.IsKelv);
    UnearnedHeader->SetText(fmt::format("Top {} unearned achievements", shown.size()));
    for (const Achievement& achievement : shown) {
        AchievementRow::Create(Stack(), achievement, *TopUnearnedAchievementsContainer);
    }
}

void AchievementsScene::InitEarned() {
    std::vector<Achievement> earned;
    for (const AchievementEnum each : _player.Achievements) {
        if (const Achievement* found = AchievementList::TryFromEnum(each)) {
            earned.push_back(*found);
        }
    }
    EarnedHeader->SetText(fmt::format(
        "Achievements Earned ({}%)",
        ZkUtility::FormatFloat(AchievementList::AchievementsPercentage(earned, _player.InvitedByHasValue) * 100, 0)));
    const std::size_t limit = IsOwn() ? kOwnLimit : std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < earned.size() && i < limit; ++i) {
        AchievementRow::Create(Stack(), earned[i], *TopEarnedAchievementsContainer);
    }
    const std::vector<Achievement> held(earned.begin() + static_cast<std::ptrdiff_t>(std::min(limit, earned.size())),
                                        earned.end());
    ShowAllEarnedBtn->Owner().SetActive(!held.empty());
    ShowAllEarnedBtn->SetText(fmt::format("Show {} more", held.size()));
    ShowAllEarnedBtn->Clicked.Add(*this, [this, held] {
        ShowAllEarnedBtn->Owner().SetActive(false);
        for (const Achievement& achievement : held) {
            AchievementRow::Create(Stack(), achievement, *TopEarnedAchievementsContainer);
        }
    });
}

}  // namespace quorvel
