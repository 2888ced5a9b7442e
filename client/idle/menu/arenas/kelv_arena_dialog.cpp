/*
 * Offers an arena game, shows its reward and template, and takes the player from the Play button
 * into the game or into the waiting screen. Build lays out the sections, hides those that do not
 * apply and starts a quiet fetch of the template. PlayClicked reopens a game already held by
 * KelvArenaManager, or else checks for a name and goes on to RequestGame. The answer to that
 * request holds either a game, which opens at once, or a request ID to wait on. Both paths tell
 * KelvArenaManager the arena and the template, which it needs later to pay the win.
 */
#include "client/idle/menu/arenas/kelv_arena_dialog.hpp"

#include <algorithm>

#include "client/idle/menu/arenas/kelv_arena_manager.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/live/game_root.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/quickmatch/quickmatch_waiting_scene.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kPopupFont = 20;
/// The level on which the main game's tutorial is offered beside the arena.
constexpr int kTutorialOfferedOnLevel = 2;
// Shared by the notice in the dialog and the popup, so that both say the same.
constexpr const char* kUnavailable = "This arena cannot be played now. Please try again later.";

std::string Amount(double amount) {
    return LargeNumberFormatter::FormatNumber(amount, false, 2, 0);
}

}  // namespace

// The session scene is held by reference and must outlive the dialog; the arena is the dialog's
// own copy.
KelvArenaDialog::KelvArenaDialog(StackRef stack, KelvSessionScene& root, KelvArena arena)
    : Dialog(std::move(stack)), _root(root), _arena(std::move(arena)) {}

void KelvArenaDialog::Build() {
    const KelvSession& session = *_root.Session;
    const bool completed = session.ArenasCompleted.contains(_arena.ID);
    // A session without a level gets no tutorial offer.
    const bool tutorial = session.LevelID && session.LevelID->GetValue() == kTutorialOfferedOnLevel;
    // The sections are all built whether they show or not, so the code below and Unavailable can
    // use their refs without asking which case applies.
    DialogWindow("Arena",
                 Paragraph(HeaderLabel,
                           "Play a Quorvel Classic game against another player and receive a large cache if you win!"),
                 Section("Reward", Column().Gap(Theme::kTightGap).Named("RewardContainer").As(RewardContainer)),
                 Line(TemplateNameLabel, "Template: (loading...)"),
                 Column(Caption(NeverTriedLabel,
                                "Never played Quorvel Classic before?  Try the tutorial first to learn how it works"),
                        Row(SecondaryButton(PlayTutorialBtn, "Play the tutorial").WithIcon("school")))
                     .Gap(Theme::kTightGap)
                     .Hidden(!tutorial)
                     .As(TutorialContainer),
                 Notice("You have already won this arena on this level.", Tone::Success)
                     .Hidden(!completed)
                     .As(AlreadyCompletedContainer),
                 Notice(kUnavailable, Tone::Warning).Hidden(true).As(UnavailableContainer),
                 Actions(PrimaryButton(PlayBtn, "Play").WithIcon("sports_esports")).Hidden(completed).As(PlayContainer))
        .Width(Theme::kCompactDialogWidth);
    // These write into refs that the window above has just filled, so they must come after it.
    PopulateReward();
    PopulateTemplateName();
    PlayBtn->Clicked.Add(*this, [this] { PlayClicked(); });
    PlayTutorialBtn->Clicked.Add(
        *this, [this] { StackOf(Stack()).Push(GameRoot::Create(Stack(), BuiltInTemplate::Tutorial, true)); });
}

// The amounts are worked out once, for the player as he is when the dialog is built, and the arena
// multiplier applies to each line: a cache worth 200 money at a multiplier of 1.5 is shown as 300.
void KelvArenaDialog::PopulateReward() {
    const KelvSessionPlayer& player = *_root.SessionPlayer;
    const double m = player.ArenaMultiplier();
    const KelvCache& cache = _arena.Reward;
    const auto line = [this](Node icon, std::string text) {
        Append(*RewardContainer, {Row(std::move(icon), Line(std::move(text)).Named("ResourceLabel"))
                                      .Gap(Theme::kDenseGap)
                                      .Named("ResourceLabelContainer")});
    };
    line(Glyph("paid").Tint(Theme::kMoneyTone), "￦" + Amount(m * cache.ActualMoney(player)) + " Money");
    line(Glyph("shield").Tint(Theme::kArmiesTone), "₳" + Amount(m * cache.ActualArmies(player)) + " Armies");
    // The cache supplies the resource types; the figure shown comes from ActualResources, not from
    // the amount listed beside the type.
    for (const auto& [type, amount] : cache.Resources) {
        line(KelvPanelKit::ResourceIcon(type),
             Amount(m * cache.ActualResources(type, player)) + " " + KelvResource::Get(type).Name);
    }
}

void KelvArenaDialog::PopulateTemplateName() {
    TemplateNameLabel->SetText("Template: (loading...)");
    // Asking quietly now fills the cache, so that Play can usually go on without a wait.
    GetTemplateInfo(false, [this](const GameTemplateInfo& info) {
        TemplateNameLabel->SetText("Template: " + RichTextUtility::Literal(info.Name));
    });
}

// Hands the arena's template to `cont`, at once when it is cached and otherwise when the reply
// comes. `cont` does not run at all if the fetch fails or the template is not on offer, so nothing
// that must happen in those cases may be put in it. `useWaitDialog` is true when the player is
// waiting for the answer, and then failures are reported instead of just noted in the dialog.
void KelvArenaDialog::GetTemplateInfo(bool useWaitDialog, std::function<void(const GameTemplateInfo&)> cont) {
    if (_templateInfoCache) {
        return cont(*_templateInfoCache);
    }
    const auto got = Bind([this, useWaitDialog, cont](Reply<std::optional<GetQuickmatchTemplatesReturn>> reply) {
        if (reply.Error) {
            if (useWaitDialog) {
                // The player asked for this, so the error is passed on to the code that runs the
                // reply.
                throw *reply.Error;
            }
            // Play asks again, and says what went wrong if it fails again.
            TemplateNameLabel->SetText("Template: (the server could not be reached)");
            return;
        }
        const std::vector<GameTemplateInfo>& infos = reply.Require().TemplateInfos;
        // The reply lists templates of the whole pool, so the arena's own is picked out by its ID.
        const auto found = std::ranges::find_if(infos, [&](const auto& info) { return info.ID == _arena.TemplateID; });
        if (found == infos.end()) {
            return Unavailable(useWaitDialog);
        }
        // Copied, because the list belongs to the reply and is gone after it; `cont` gets a
        // reference to the dialog's copy.
        _templateInfoCache = *found;
        cont(*_templateInfoCache);
    });
    if (useWaitDialog) {
        Message::GetQuickmatchTemplatesAsync(std::nullopt, true,
                                             WaitDialogVM::During(Stack(), "Getting template...", "GetTemplate", got));
    } else {
        Message::GetQuickmatchTemplatesAsync(std::nullopt, true, got);
    }
}

// Takes the Play button away for as long as this dialog is open. `tell` adds a popup, for when the
// player has pressed Play; the quiet fetch at opening leaves it at the notice.
void KelvArenaDialog::Unavailable(bool tell) {
    TemplateNameLabel->SetText("Template: (not available)");
    UnavailableContainer->SetActive(true);
    PlayContainer->SetActive(false);
    if (tell) {
        AlertVM::DoPopup(Stack(), kUnavailable, kPopupFont);
    }
}

void KelvArenaDialog::PlayClicked() {
    // One arena game is tracked at a time, so a game already held is opened even if it was started
    // from another arena.
    if (const std::optional<GameIDType> game = KelvArenaManager::GameID()) {
        // Opened as the arena's game, so that closing it after a win still pays the arena.
        return Open::MultiPlayerGame(Stack(), *game, "KelvArenaDialog1", true);
    }
    SignInUtility::CheckForName(Stack(), "KelvArenaDialog", "Enter the name you'd like competitors to know you as",
                                Bind([this] { RequestGame(); }));
}

void KelvArenaDialog::RequestGame() {
    Message::KelvArenaRequestAsync(
        SignIn::AuthOpt(), _arena.TemplateID,
        WaitDialogVM::During(
            Stack(), "Starting game...", "KelvArenaRequest",
            Bind([this](Reply<std::optional<QuickmatchRTRequestReturn>> reply) {
                // These two errors have messages of their own and must be picked out before
                // Require is asked for the value.
                if (reply.Is(ErrorTypes::CannotStartArenaWhileWaitingForOtherGame)) {
                    AlertVM::DoPopup(Stack(),
                                     "Please complete your other arena/quickmatch request before starting this one.",
                                     kPopupFont);
                    return;
                }
                if (reply.Is(ErrorTypes::KelvArenaTemplateIDInvalid)) {
                    return Unavailable(true);
                }
                const QuickmatchRTRequestReturn& answer = reply.Require();
                // An opponent was found at once, so there is no waiting screen.
                if (answer.GameID) {
                    // The arena is remembered on this path too, so that its win is paid into this arena.
                    KelvArenaManager::SetLastArenaIDStarted(_arena.ID);
                    // The template is passed explicitly, since nothing was stored as waiting on
                    // this path and GotGame could not look it up.
                    KelvArenaManager::GotGame(*answer.GameID, _arena.TemplateID);
                    return Open::MultiPlayerGame(Stack(), *answer.GameID, "KelvArenaDialog2", true);
                }
                Assert::Fatal(answer.RequestID.has_value(), "No request or game");
                // Copied out of the reply, because the template may arrive after the reply is
                // gone.
                const int requestID = *answer.RequestID;
                GetTemplateInfo(true, [this, requestID](const GameTemplateInfo& info) {
                    // Stored before the waiting screen opens, so that after a restart
                    // KelvArenaManager::Init can ask whether the game has started.
                    KelvArenaManager::StartingToWaitForGame(info.ID, _arena.ID);
                    // The callback keeps the ID by value, as `info` refers to the dialog's cache
                    // and the dialog may close before the game is found.
                    const TemplateIDType templateID = info.ID;
                    PushScreen<QuickmatchWaitingScene>(
                        Stack(), std::nullopt, std::vector<GameTemplateInfo>{info}, requestID, false,
                        QuickmatchWaitingScene::Callbacks{
                            .GotGameOpt =
                                [templateID](GameIDType game) { KelvArenaManager::GotGame(game, templateID); },
                            .CancelledOpt = [] { KelvArenaManager::CanceledWaitingForGame(); },
                            .IsKelvArena = true});
                });
            })));
}

}  // namespace quorvel
