/*
 * Prepares the settings of a game under creation and swaps them when a template is picked. Init
 * sets the stack and the mode and runs Start, which fills BuildingSettings from a copy of the
 * given template or of the default one. ApplyTemplate works on a separate clone, and ApplyChecked
 * puts it in place of BuildingSettings only after the map and the compliance check have come
 * through. A given or applied template passes through NewTemplateLoaded, which tidies the seats
 * and refreshes the main screen. Replies can come after a method has returned, so callbacks hold
 * copies of what they need.
 */
#include "shared/viewmodels/create/create_vm.hpp"

#include <algorithm>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/main_screen_vm.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

constexpr int kAIOpponents = 3;

bool IsLocalPlayer(const PlayerInvite& invite) {
    // The local player appears in two forms: the placeholder, or the signed-in id as text, which
    // ReplaceLocalPlayer writes.
    if (invite.InviteString == PlayerInvite::LocalNonSignedInPlayer) {
        return true;
    }
    const auto signedIn = SignIn::PlayerIDOrNull();
    return signedIn && invite.InviteString == fmt::format("{}", *signedIn);
}

/// A single-player game has AI seats and at most one seat for the player at the device.
void KeepSinglePlayerSeats(std::vector<PlayerInvite>& invites) {
    std::vector<PlayerInvite> kept;
    bool localKept = false;
    for (PlayerInvite& invite : invites) {
        // AI seats are tested first and kept without limit. Seats of AI, placeholder, a friend's
        // id, own id and AI come out as AI, placeholder and AI.
        if (invite.InviteString == PlayerInvite::AIPlayer) {
            kept.push_back(std::move(invite));
        } else if (!localKept && IsLocalPlayer(invite)) {
            localKept = true;
            kept.push_back(std::move(invite));
        }
    }
    invites = std::move(kept);
}

}  // namespace

void CreateVM::Init(StackRef stack, CreateMode mode, const GameTemplate* initialTemplateOpt,
                    bool initialTemplateHasBeenCustomized) {
    // Stack and Mode must be set before Start, which shows dialogs on the one and picks the seat
    // rules by the other.
    Stack = stack;
    Mode = mode;
    Start(initialTemplateOpt, initialTemplateHasBeenCustomized);
}

void CreateVM::Start(const GameTemplate* initialTemplateOpt, bool initialTemplateHasBeenCustomized,
                     Checked checkedOpt) {
    TemplateCustomized = initialTemplateHasBeenCustomized;
    // Runs before BuildingSettings is replaced, so the hook still sees the settings from before
    // this start.
    if (PreStartOpt) {
        PreStartOpt(initialTemplateOpt, initialTemplateHasBeenCustomized);
    }
    if (initialTemplateOpt) {
        BuildingSettings = std::make_shared<GameTemplate>(initialTemplateOpt->Clone());
        RevertObsoleteSettings(*BuildingSettings);
        NewTemplateLoaded();
        // Given BuildingSettings itself and no prompt, so whatever is reverted changes the live
        // settings directly. The map may still be on its way when PostStartOpt runs below.
        CheckFeatureCompliance(Stack, BuildingSettings, IsSinglePlayer(), false, initialTemplateHasBeenCustomized,
                               checkedOpt ? Checked(_lifetime.Bind(std::move(checkedOpt))) : Checked());
    } else {
        // The default template is taken without a compliance check, and checkedOpt is not called.
        BuildingSettings = std::make_shared<GameTemplate>(
            BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone());
        BuildingSettings->TemplateDescription.clear();
    }
    if (PostStartOpt) {
        PostStartOpt();
    }
}

bool CreateVM::IsSinglePlayer() const {
    return Mode == CreateMode::CustomSinglePlayerGame || Mode == CreateMode::SinglePlayerLevel;
}

void CreateVM::NewTemplateLoaded() {
    if (IsSinglePlayer()) {
        KeepSinglePlayerSeats(BuildingSettings->InvitedPlayers);
    } else {
        // The placeholder must become the player's id before RemoveDupePlayers: a template holding
        // both the placeholder and the id then has two equal seats, and the second is dropped.
        ReplaceLocalPlayer(*BuildingSettings);
    }
    RemoveDupePlayers(BuildingSettings->InvitedPlayers);
    // Comes after the last removal of seats, so that it works on the final list; the hook and the
    // screen follow and see the finished settings.
    BuildingSettings->FixSlots();
    if (NewTemplateLoadedOpt) {
        NewTemplateLoadedOpt();
    }
    if (MainScreenVM* main = Main ? Main() : nullptr) {
        main->Refresh({});
    }
}

void CreateVM::ReplaceLocalPlayer(GameTemplate& settings) {
    const auto signedIn = SignIn::PlayerIDOrNull();
    // Signed out there is no id to write, so the placeholder stays, and IsLocalPlayer still knows
    // it.
    if (!signedIn) {
        return;
    }
    for (PlayerInvite& invite : settings.InvitedPlayers) {
        if (invite.InviteString == PlayerInvite::LocalNonSignedInPlayer) {
            invite.InviteString = fmt::format("{}", *signedIn);
        }
    }
}

void CreateVM::RemoveDupePlayers(std::vector<PlayerInvite>& invitedPlayers) {
    HashSet<int> seen;
    std::erase_if(invitedPlayers, [&](const PlayerInvite& invite) {
        const std::optional<int> id = SharedUtility::TryParseInt(invite.InviteString);
        // A text that is no number is kept however often it occurs; of equal numbers the first
        // stays. So 12, x, 12, x becomes 12, x, x.
        return id && !seen.insert(*id).second;
    });
}

void CreateVM::RevertObsoleteSettings(GameTemplate& settings) {
    settings.OpenSeatPrerequisites = FilterUnused(settings.OpenSeatPrerequisites);
    // With banking boot times the automatic boot must equal the direct one.
    if (settings.BankingBootTimes.value_or(0) > 0 && settings.AutoBootEnabled() &&
        settings.AutoBootTime != settings.DirectBootTime) {
        settings.AutoBootTime = settings.DirectBootTime;
    }
}

std::vector<OpenSeatPrerequisite> CreateVM::FilterUnused(const std::vector<OpenSeatPrerequisite>& prereqs) {
    std::vector<OpenSeatPrerequisite> offered;
    // Each entry is copied, so dropping the maximum of a Level prerequisite leaves the caller's
    // list as it was. Kinds not named below are left out.
    for (OpenSeatPrerequisite prereq : prereqs) {
        switch (prereq.PrerequisiteID) {
            case OpenSeatPrerequisiteEnum::BootPercentage:
            case OpenSeatPrerequisiteEnum::Ranked1v1WinPercent: offered.push_back(prereq); break;
            case OpenSeatPrerequisiteEnum::Level:
                prereq.Maximum.reset();
                offered.push_back(prereq);
                break;
            default: break;
        }
    }
    return offered;
}

void CreateVM::GetMap(GotMap done) {
    // A cached map goes to done before GetMap returns and without a dialog, so callers must be
    // ready for both timings.
    if (auto map = MapDetailsCacheManager::TryGetSynchronous(BuildingSettings->MapID)) {
        return done(std::move(map));
    }
    const StackRef stack = Stack;
    WaitDialogVM::Start(stack, "Getting map...", {.MessageForLog = "CreateVM.GetMap"});
    MapDetailsCacheManager::TryGetMap(
        BuildingSettings->MapID,
        [stack, done = _lifetime.Bind(std::move(done))](std::shared_ptr<const MapDetails> map) mutable {
            // The dialog is stopped through the copied stack and outside the bound done, so
            // closing it needs nothing of this object.
            WaitDialogVM::Stop(stack, "CreateVM.GetMap");
            done(std::move(map));
        },
        [stack](const ServerException& error) {
            WaitDialogVM::Stop(stack, "CreateVM.GetMap");
            throw error;
        });
}

void CreateVM::ApplyTemplate(const GameTemplate& templateArg, bool customize, bool retainPlayers, bool retainGameName,
                             bool retainPersonalMessage, bool retainPace, Checked successCont) {
    const StackRef stack = Stack;
    // The callbacks may run when the caller's templateArg is gone, so they use this copy. It is
    // not altered, and a retry starts from it as it was given.
    auto pending = std::make_shared<GameTemplate>(templateArg.Clone());
    const auto retry = _lifetime.Bind([=, this] {
        ApplyTemplate(*pending, customize, retainPlayers, retainGameName, retainPersonalMessage, retainPace,
                      successCont);
    });
    auto gotMap = _lifetime.Bind([=, this](const std::shared_ptr<const MapDetails>&) {
        // A second clone takes the changes of the pace and the check, which keeps pending fit for
        // a retry. The map is ignored here, as the compliance check asks for it itself.
        auto clone = std::make_shared<GameTemplate>(pending->Clone());
        if (retainPace) {
            clone->RealTimeGame = BuildingSettings->RealTimeGame;
        }
        // This time the player is prompted; on Cancel the bound callback does not run,
        // BuildingSettings stays as it was and successCont is not called.
        CheckFeatureCompliance(stack, clone, IsSinglePlayer(), true, customize,
                               _lifetime.Bind([=, this](bool anythingReverted) {
                                   ApplyChecked(clone, retainPlayers, retainGameName, retainPersonalMessage,
                                                anythingReverted, successCont);
                               }));
    });
    const auto failed = [stack, retry](const ServerException& error) {
        if (error.ErrorType != ErrorTypes::CouldNotConnect) {
            throw error;
        }
        // A failure without a retry of its own is retried by applying the template again.
        Action again = error.RetryOpt && error.RetryOpt->RetryCallback ? error.RetryOpt->RetryCallback : Action(retry);
        AlertVM::DoPrompt(stack, "Could not connect to the Quorvel servers.", {"Try Again", "Cancel"},
                          [again](int button) {
                              if (button == 0) {
                                  TimerVM::Delay("CreateVM.ApplyTemplate", 1, again);
                              }
                          });
    };
    WaitDialogVM::Start(stack, "Getting map...", {.MessageForLog = "CreateVM.ApplyTemplate"});
    MapDetailsCacheManager::TryGetMap(
        templateArg.MapID,
        [stack, gotMap](std::shared_ptr<const MapDetails> map) mutable {
            WaitDialogVM::Stop(stack, "CreateVM.ApplyTemplate");
            gotMap(map);
        },
        [stack, failed](const ServerException& error) {
            WaitDialogVM::Stop(stack, "CreateVM.ApplyTemplate");
            failed(error);
        });
}

void CreateVM::ApplyChecked(std::shared_ptr<GameTemplate> clone, bool retainPlayers, bool retainGameName,
                            bool retainPersonalMessage, bool anythingReverted, const Checked& successCont) {
    // What is retained is read from the old BuildingSettings, so it must be copied before the swap
    // below. An empty retained name falls through to the template's name, then to the default for
    // the mode.
    if (retainGameName) {
        clone->Name = BuildingSettings->Name;
    }
    if (clone->Name.empty()) {
        // A template's name may be longer than a game's.
        clone->Name = !clone->TemplateName.empty()
                          ? SharedUtility::Ellipse(clone->TemplateName, MainScreenVM::kLongestGameName)
                          : MainScreenVM::DefaultGameName(Mode);
    }
    if (retainPersonalMessage) {
        clone->PersonalMessage = BuildingSettings->PersonalMessage;
    }
    if (retainPlayers) {
        clone->InvitedPlayers = BuildingSettings->InvitedPlayers;
        // The division into teams describes the seats, so it moves along with them.
        clone->AtStartDivideIntoTeamsOf = BuildingSettings->AtStartDivideIntoTeamsOf;
        clone->NumberOfFixedTeams = BuildingSettings->NumberOfFixedTeams;
    } else {
        // Matters most in the single-player modes, where NewTemplateLoaded leaves the placeholder
        // alone.
        ReplaceLocalPlayer(*clone);
    }
    BuildingSettings = std::move(clone);
    NewTemplateLoaded();
    if (successCont) {
        successCont(anythingReverted);
    }
}

void CreateVM::LoadMyTemplates(bool useWaitDialog, Action continuation) {
    const auto done = [continuation] {
        if (continuation) {
            continuation();
        }
    };
    // Unset means not loaded yet; an empty list counts as loaded and is not asked for again.
    if (MyTemplates) {
        return done();
    }
    if (!SignIn::IsSignedIn()) {
        MyTemplates.emplace();
        return done();
    }
    const StackRef stack = Stack;
    if (useWaitDialog) {
        WaitDialogVM::Start(stack, "Getting your templates...", {.MessageForLog = "GetTemplates"});
    }
    const auto stopWait = [stack, useWaitDialog] {
        if (useWaitDialog) {
            WaitDialogVM::Stop(stack, "GetTemplates");
        }
    };
    Message::GetTemplatesAsync(
        SignIn::AuthOpt(), GetTemplatesType::Templates,
        [stopWait, bound = _lifetime.Bind([this, done](Reply<std::optional<std::vector<GameTemplateInfo>>> reply) {
            // Offline, a custom single-player game goes on without the player's own templates.
            if (reply.Is(ErrorTypes::CouldNotConnect) && Mode == CreateMode::CustomSinglePlayerGame) {
                MyTemplates.emplace();
            } else {
                // On an error MyTemplates stays unset, so the next call asks again, and the
                // continuation does not run.
                reply.ThrowIfError();
                MyTemplates = reply.Value.value_or(std::vector<GameTemplateInfo>());
            }
            done();
        })](Reply<std::optional<std::vector<GameTemplateInfo>>> reply) mutable {
            // Stopped first, so that an error thrown by the bound callback cannot leave the dialog
            // up.
            stopWait();
            bound(std::move(reply));
        });
}

bool CreateVM::AddSPEAIsIfNeeded() {
    std::vector<PlayerInvite>& invites = BuildingSettings->InvitedPlayers;
    if (Mode != CreateMode::CustomSinglePlayerGame || invites.size() > 1) {
        return false;
    }
    TeamIDType aiTeam = PlayerInvite::NoTeam;
    const auto human = std::ranges::find_if(
        invites, [](const PlayerInvite& invite) { return invite.InviteString != PlayerInvite::AIPlayer; });
    // The human's team becomes 0 whatever it was and the new AIs join team 1, three against one; a
    // human without a team meets AIs without one. This is done before the loop, since push_back
    // can invalidate the iterator.
    if (human != invites.end() && human->Team != PlayerInvite::NoTeam) {
        human->Team = TeamIDType(0);
        aiTeam = TeamIDType(1);
    }
    for (int i = 0; i < kAIOpponents; ++i) {
        invites.push_back(PlayerInvite{.InviteString = PlayerInvite::AIPlayer, .Team = aiTeam});
    }
    BuildingSettings->FixSlots();
    return true;
}

}  // namespace quorvel
