#include "client/idle/menu/challenges/kelv_main_menu_challenges.hpp"

#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/random_lcg.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_opponent_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

// The page.

void KelvMainMenuChallenges::Install() {
    KelvMainMenu::Page& page = KelvMainMenu::ChallengesPage();
    page.Make = [](Object& on, StackRef) {
        Handle<KelvMainMenuChallenges> made;
        Embed(made).Stretched().AddTo(on);
    };
    page.Activated = [](Object& on, StackRef stack) {
        if (auto* challenges = on.GetInChildren<KelvMainMenuChallenges>()) {
            challenges->Activated(std::move(stack));
        }
    };
    page.Refresh = [](Object& on, StackRef) {
        if (auto* challenges = on.GetInChildren<KelvMainMenuChallenges>()) {
            challenges->Refresh();
        }
    };
}

void KelvMainMenuChallenges::Build() {
    Content(
        Scroll(Column(Column().Gap(Theme::kItemGap).Named("Rows").As(Rows)).Padding(Theme::kPageMargin)).Stretched());
}

void KelvMainMenuChallenges::Activated(StackRef stack) {
    if (!_inited) {
        for (const KelvChallengeLevel& level : KelvChallengeLevel::All()) {
            Handle<KelvMainMenuChallengesRow> row;
            Append(Node(*Rows), {Embed(row, stack, level)});
            _rows.push_back(row);
        }
        _inited = true;
        if (!KelvMain::IsOldApp()) {
            return;  // each row refreshed itself as it was made
        }
    }
    Refresh();
}

void KelvMainMenuChallenges::Refresh() {
    if (!_inited) {
        return;
    }
    if (KelvMain::IsOldApp()) {
        _rows.clear();
        for (Object* child : Rows->Children()) {
            child->Destroy();
        }
        Append(Node(*Rows), {Paragraph("Please update the app").Centered()});
        return;
    }
    for (const auto& row : _rows) {
        if (row) {
            row->Refresh();
        }
    }
}

// A row.

void KelvMainMenuChallengesRow::Build() {
    const KelvLevelInfo& info = KelvLevelInfo::GetLevelByID(_level.LevelID);
    Content(Row(Picture(Thumbnail).Size(Theme::kThumbnailWidth, Theme::kThumbnailWidth / Theme::kThumbnailAspect),
                Column(Subheading(NameLabel, RichTextUtility::Literal(info.Name)),
                       Caption("Challenge " + _level.ID.ToString() + " against computer opponents"))
                    .Gap(Theme::kDenseGap)
                    .Grow(),
                Glyph("check_circle").Tint(Theme::kPrize).Hidden().As(CheckImage),
                PrimaryButton(PlayBtn, "Play").WithIcon("play_arrow"))
                .Gap(Theme::kGroupGap)
                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                .Radius(Theme::kPanelRadius)
                .Background(Theme::kRaised)
                .Named("Challenge_" + _level.ID.ToString()));
    ShowFogMapImage(*Thumbnail, info.MapID, info.MapRevision);
    PlayBtn->Clicked.Add(*this, [this] { PlayClicked(); });
    Refresh();
}

void KelvMainMenuChallengesRow::Refresh() {
    const KelvPlayer& player = KelvPlayerVM::Current();
    Owner().SetActive(IsVisible());
    CheckImage->SetActive(player.ChallengeLevelsDefeated.contains(_level.ID));
    const bool unlocked = IsUnlocked();
    PlayBtn->SetInteractable(unlocked);
    PlayBtn->SetText(unlocked ? "Play" : "(locked)");
}

bool KelvMainMenuChallengesRow::IsVisible() const {
    return _level.ID.GetValue() <= 3 || IsUnlocked();
}

bool KelvMainMenuChallengesRow::IsUnlocked() const {
    const KelvPlayer& player = KelvPlayerVM::Current();
    if (!player.AP.contains(KelvAPType::AutoConquer) && !player.AP.contains(KelvAPType::AutoConquerAdvanced)) {
        return false;
    }
    const int id = _level.ID.GetValue();
    for (int back = 1; back <= 3; ++back) {
        if (id - back < 1 || player.ChallengeLevelsDefeated.contains(KelvChallengeLevelIDType(id - back))) {
            return true;
        }
    }
    return false;
}

void KelvMainMenuChallengesRow::PlayClicked() {
    const KelvLevelInfo& info = KelvLevelInfo::GetLevelByID(_level.LevelID);
    std::shared_ptr<const KelvLevel> level = KelvLevelSerialization::Deserialize(_level.LevelXml);
    std::vector<KelvOpponent> opponents = KelvOpponentSerialization::Deserialize(_level.OpponentsXml);
    MapDetailsCacheManager::GetMap2(
        _stack, info.MapID,
        [stack = _stack, level, opponents = std::move(opponents),
         id = _level.ID](std::shared_ptr<const MapDetails> map) {
            std::shared_ptr<KelvSession> session =
                KelvSession::Start(SignIn::PlayerIDOrNull(), level, std::move(map), KelvPlayerVM::Current(),
                                   Rng(RandomLCG(Seed)), opponents);
            session->ChallengeLevelID = id;
            PushOnto(stack, std::make_shared<KelvSessionSceneInfo>(stack, std::move(session), std::nullopt));
        });
}

}  // namespace quorvel
