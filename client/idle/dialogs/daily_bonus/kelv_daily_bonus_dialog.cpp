/*
 * Offers a bonus that comes due 20 hours after the last one: the player opens one of three doors
 * and gets a power drawn by weight. Install gives the session scene one hook that tells whether
 * the bonus is due and one that shows the dialog. OpenDoor draws the power and records the bonus
 * on the player at once; ClaimClicked then adds the power to the player's stock or uses it on the
 * spot. _drawn links the two steps and is empty until a door opens. The log OpenDoor writes is
 * what StreakLength reads back for the achievements.
 */
#include "client/idle/dialogs/daily_bonus/kelv_daily_bonus_dialog.hpp"

#include <charconv>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/particles/particle_effects.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/model/standing/territory_standing.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {

using namespace engine;

namespace {

// The dialog's text in Build spells out "20 hours" by itself, so the two have to change together.
constexpr double kHoursBetween = 20;
// Measured between neighbouring claims, and twice the wait above: after a claim at hour 0 the next
// is possible from hour 20 and still extends the run at hour 40.
constexpr double kStreakGapHours = 40;
/// A door is tall enough for its glyph and name, and what it gave stands in its place: the power's picture, and a
/// button to claim it, lower than a dialog's so that the three doors keep one height.
constexpr float kDoorHeight = 120;
constexpr float kPowerPictureSize = 40;
constexpr float kClaimHeight = 35;

/// The colour of the flash of an opened door.
constexpr engine::Color kDoorBurst{1, 0, 0.5f, 1};

/// How likely each power is to be behind the door. Multi Level is never given.
const std::vector<std::pair<KelvPowerType, double>>& Weights() {
    // The weights are relative and add up to 65, not 100. When Draws leaves out SkipLevel, say,
    // the rest add up to 63 and need no adjusting.
    static const std::vector<std::pair<KelvPowerType, double>> weights = {
        {KelvPowerType::AdvanceTimeHour, 10},   {KelvPowerType::SuperchargeArmyCamp5m, 10},
        {KelvPowerType::SuperchargeMine5m, 10}, {KelvPowerType::FreeCache, 20},
        {KelvPowerType::MarketRaid50, 5},       {KelvPowerType::RemoveFog25, 5},
        {KelvPowerType::InspireMercenaries, 3}, {KelvPowerType::SkipLevel, 2},
    };
    return weights;
}

}  // namespace

KelvDailyBonusDialog::KelvDailyBonusDialog(StackRef stack, KelvSessionScene& root)
    : Dialog(std::move(stack)), _root(root) {}

// A player with no earlier bonus can claim straight away. The limit itself counts: exactly 20
// hours is enough, 19.9 is not, and a `last` later than `now` gives a negative span and so false.
bool KelvDailyBonusDialog::IsAvailableAt(std::optional<DateTime> last, DateTime now) {
    return !last || (now - *last).TotalHours() >= kHoursBetween;
}

bool KelvDailyBonusDialog::IsAvailable(const KelvSessionScene& root) {
    if (!IsAvailableAt(KelvPlayerVM::Current().LastDailyBonus, TimeZk::Now())) {
        return false;
    }
    // A session without a level ID passes; among those that have one, only ID 1 is refused,
    // however long ago the last bonus was.
    return !root.Session->LevelID || root.Session->LevelID->GetValue() != 1;
}

std::vector<std::pair<KelvPowerType, double>> KelvDailyBonusDialog::Draws(const KelvSessionScene& root) {
    std::vector<std::pair<KelvPowerType, double>> draws;
    for (const auto& entry : Weights()) {
        // Tested against the session's player at the moment of the draw, so the same list can come
        // out shorter in another session.
        if (KelvPower::AppliesToSession(entry.first, *root.SessionPlayer)) {
            draws.push_back(entry);
        }
    }
    return draws;
}

// Walks back from the newest entry and stops at the first gap that is too long or the first entry
// that can't be read; what lies before it no longer counts. Claims at hours 0, 30 and 75 give 1,
// as 75 - 30 = 45 is over 40; at hours 0, 30 and 70 they give 3. An empty log gives 0.
int KelvDailyBonusDialog::StreakLength(const std::vector<std::string>& log) {
    int count = 0;
    std::optional<DateTime> newer;
    for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
        const std::string_view text(*entry);
        // An entry is the milliseconds, a space and the power, as OpenDoor writes it. Without a
        // space, find returns npos and the whole text is taken as the number.
        const std::string_view ms = text.substr(0, text.find(' '));
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(ms.data(), ms.data() + ms.size(), value);
        // The number has to fill the whole part before the space, so "123x P4" ends the run
        // instead of being read as 123.
        if (error != std::errc() || end != ms.data() + ms.size() || ms.empty()) {
            break;
        }
        DateTime date;
        try {
            date = SharedUtility::DateFromMillisecondsSinceEpoch(value, true);
        } catch (const std::out_of_range&) {
            break;
        }
        // `newer` is empty for the newest entry, which therefore counts whatever its age; the
        // present time plays no part here.
        if (newer && (*newer - date).TotalHours() > kStreakGapHours) {
            break;
        }
        ++count;
        newer = date;
    }
    return count;
}

// Makes two nested parts: `door` is the clickable inside and `parent` the card around it. OpenDoor
// hides the first and fills the second, so the card keeps its place in the row.
Node KelvDailyBonusDialog::DoorNode(ButtonRef& door, ObjectRef& parent, int number) {
    return CardPanel(Column(Glyph("door_front", Theme::kFeatureIconSize),
                            Subheading("Door " + std::to_string(number)).Centered())
                         .Gap(Theme::kTightGap)
                         .Align(Alignment::MiddleCenter)
                         .Height(kDoorHeight)
                         .Clickable(door))
        .Padding(Theme::kItemGap)
        .Gap(Theme::kTightGap)
        .Align(Alignment::UpperCenter)
        .Share(1)
        .As(parent);
}

void KelvDailyBonusDialog::Build() {
    DialogWindow("Daily bonus", Paragraph("Open a door to win a free power.  A new bonus comes every 20 hours."),
                 Row(DoorNode(Door1, Door1Parent, 1), DoorNode(Door2, Door2Parent, 2), DoorNode(Door3, Door3Parent, 3))
                     .Gap(Theme::kTightGap))
        .MaxWidth(Theme::kMediumDialogWidth);
    // An opened door is heard by the bonus's own clip, not a button's tick.
    for (ButtonRef* door : {&Door1, &Door2, &Door3}) {
        (*door)->IsSilent = true;
    }
    Door1->Clicked.Add(*this, [this] { OpenDoor(1); });
    Door2->Clicked.Add(*this, [this] { OpenDoor(2); });
    Door3->Clicked.Add(*this, [this] { OpenDoor(3); });
}

// The door number decides only where the result appears. The power is drawn on the click and
// doesn't depend on which door was chosen.
void KelvDailyBonusDialog::OpenDoor(int door) {
    if (_drawn) {
        return;
    }
    const std::vector<std::pair<KelvPowerType, double>> draws = Draws(_root);
    const KelvPowerType power =
        RandomUtility::WeightedRandom(draws, [](const auto& entry) { return entry.second; }).first;
    // Set before anything else changes, so that a further call returns at the top and can't draw
    // or log a second time.
    _drawn = power;
    _openedDoor = door;

    for (ButtonRef* each : {&Door1, &Door2, &Door3}) {
        (*each)->SetInteractable(false);
    }
    ButtonRef& opened = door == 1 ? Door1 : door == 2 ? Door2 : Door3;
    Object& parent = *(door == 1 ? Door1Parent : door == 2 ? Door2Parent : Door3Parent);
    opened->Owner().SetActive(false);
    // A pink flash where the door was; it stays, spent, until the dialog closes.
    ParticleEffects::CreateBurst(parent, parent.Transform().Position(), 2, kDoorBurst, true, false, 0.5f, 3000);
    Picture({}, Assets::GetSprite(IdlePictures::Glyph(StructureType::Power)))
        .Size(kPowerPictureSize)
        .Hug(Placement::Center)
        .Named("icon")
        .AddTo(parent);
    Subheading(KelvPower::Name(power)).Centered().AddTo(parent);
    Caption(KelvPower::Description(power)).FontSize(Theme::kDenseTypeSize).Centered().AddTo(parent);
    // With the close button gone, the player is led to the claim button and doesn't leave the
    // drawn power behind by closing.
    CloseBtn->Owner().SetActive(false);

    KelvPlayer& player = KelvPlayerVM::Current();
    // The bonus is spent when the door opens, not when the power is claimed. IsAvailable is false
    // from here on, so a dialog opened anew can't give another draw.
    player.LastDailyBonus = TimeZk::Now();
    player.DailyBonusLog.push_back(std::to_string(SharedUtility::MillisecondsSinceEpoch(*player.LastDailyBonus)) +
                                   " P" + std::to_string(static_cast<int>(power)));
    KelvPlayerVM::Save("DailyBonus", false);
    Audio::Play("Audio_KelvDailyBonus");
    KelvPersistence::MarkDirty("DailyBonus");

    // Decides only the button's label and the note below it. ClaimClicked makes its own choice
    // between keeping and using the power.
    const bool atMaximum = player.Powers[power] >= player.MaxPowersCanHold;
    PrimaryButton(ClaimBtn, atMaximum ? "Apply" : "Claim")
        .Height(kClaimHeight)
        .Padding(Theme::kTightGap, 0)
        .Hug(Placement::Stretch)
        .AddTo(parent);
    if (atMaximum) {
        Caption("You are already holding the maximum number of these powers. Press Apply to use it now.")
            .FontSize(Theme::kFinePrintSize)
            .Centered()
            .AddTo(parent);
    }
    ClaimBtn->Clicked.Add(*this, [this] { ClaimClicked(); });
}

void KelvDailyBonusDialog::ClaimClicked() {
    if (!_drawn) {
        return;
    }
    const KelvPowerType power = *_drawn;
    KelvPlayer& player = KelvPlayerVM::Current();
    // Counted again: a power may have been claimed elsewhere since the door opened.
    if (player.Powers[power] < player.MaxPowersCanHold) {
        player.Powers[power] += 1;
        KelvPlayerVM::Save("DailyBonusPowerApplied", false);
        if (_root.IAPBody) {
            _root.IAPBody->Refresh();
        }
        CheckAchievement();
        CloseDialog();
        return;
    }
    // The player holds the maximum, so the power has to be used now. If no hook has been set, the
    // dialog stays open with _drawn kept, and the button can be pressed again once there is room
    // or a hook.
    const auto& use = UsePowerHook();
    if (!use) {
        AlertVM::DoPopup(Stack(), "This is not available yet.");
        return;
    }
    // The callback may run after the dialog has gone, so it holds a handle and tests it instead of
    // capturing `this`.
    Handle<KelvDailyBonusDialog> self = *this;
    use(_root, power, [self] {
        if (!self) {
            return;
        }
        self->CheckAchievement();
        // Taken before CloseDialog, since the dialog, and _root with it, may no longer be
        // reachable afterwards.
        KelvSessionScene& root = self->_root;
        self->CloseDialog();
        root.MarkDirty("DailyBonusApply");
    });
}

void KelvDailyBonusDialog::CheckAchievement() {
    // OpenDoor has already logged the present claim, so it is part of the run: a player's first
    // bonus gives 1.
    const int streak = StreakLength(KelvPlayerVM::Current().DailyBonusLog);
    ClientSideAchievementVM::AwardReached(streak, {{5, AchievementEnum::KelvClaimDailyBonusStreak5},
                                                   {10, AchievementEnum::KelvClaimDailyBonusStreak10},
                                                   {20, AchievementEnum::KelvClaimDailyBonusStreak20},
                                                   {50, AchievementEnum::KelvClaimDailyBonusStreak50}});
}

// Returns a reference to one function shared by all dialogs, so the power flow is plugged in by
// assigning to the result. It is empty until then, which ClaimClicked checks for.
std::function<void(KelvSessionScene&, KelvPowerType, std::function<void()>)>& KelvDailyBonusDialog::UsePowerHook() {
    static std::function<void(KelvSessionScene&, KelvPowerType, std::function<void()>)> hook;
    return hook;
}

void KelvDailyBonusDialog::Install() {
    KelvSessionScene::DialogHooks().DailyBonusAvailable = IsAvailable;
    KelvSessionScene::DialogHooks().DailyBonus = [](KelvSessionScene& root) -> Object* {
        // Checked again on opening, whatever the caller asked before; null means that no dialog
        // was shown.
        if (!IsAvailable(root)) {
            return nullptr;
        }
        return &ShowDialog<KelvDailyBonusDialog>(root.GenericContainer(), root.Stack(), root).Owner();
    };
}

}  // namespace quorvel
