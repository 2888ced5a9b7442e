/*
 * Builds the dialog in which a player asks clanmates for money or armies and gifts them what they
 * asked for, and holds the payment step that chat messages use too. Build fixes one request size,
 * offers it on two buttons and lists the open requests as rows. SendRequest posts the player's own
 * request and then forces a save of the level. FillRequest checks the level's stock, asks the
 * server and spends only after the server has agreed; it is static and reaches the level through a
 * KelvClanRequestPayer, so it needs no dialog on screen.
 */
#include "client/idle/dialogs/clan_requests/kelv_clan_requests_dialog.hpp"

#include "client/chat/profile/mini_profile.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/core/kelv_ledger.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kPopupFont = 20;
// The message box starts with the text stored under this key, so a changed key makes players lose
// the message they last sent.
const std::string kMessageKey = "KelvClanRequestMessage";
/// Each step of the advancement asks for another 90 minutes of the level's production.
constexpr double kSecondsPerStep = 5400;
/// The requester's name and level take a column of their own, so that the amounts of the rows line up.
constexpr float kRequesterWidth = 120;
constexpr float kAmountWidth = 70;

}  // namespace

KelvClanRequestsDialog::KelvClanRequestsDialog(StackRef stack, KelvPanelHost& root, KelvGetClanRequestsReturn data)
    : Dialog(std::move(stack)), _root(root), _data(std::move(data)) {}

std::string KelvClanRequestsDialog::FulfillText(std::size_t open) {
    if (open == 0) {
        return "If your clanmates request resources, they will be listed here.";
    }
    // Noun and verb change together: 1 gives "1 clanmate is requesting", 2 gives "2 clanmates are
    // requesting".
    return std::to_string(open) + " clanmate" + (open == 1 ? " is" : "s are") +
           " requesting resources.  You can gift them your resources to help them out.";
}

// The const_cast is there only because the handle takes a mutable dialog. The host is captured as
// a plain pointer, so both functions test the dialog's handle before they touch it; the host must
// therefore outlive the dialog.
KelvClanRequestPayer KelvClanRequestsDialog::Payer() const {
    const Handle<KelvClanRequestsDialog> alive(*const_cast<KelvClanRequestsDialog*>(this));
    KelvPanelHost* root = &_root;
    return {.Stack = Stack(),
            .PlayerOpt = [alive, root]() -> KelvSessionPlayer* { return alive ? &root->SessionPlayer() : nullptr; },
            .PersistInIndex = _root.PersistInIndex(),
            .MarkDirty =
                [alive, root](const std::string& source) {
                    if (alive) {
                        root->MarkDirty(source);
                    }
                }};
}

void KelvClanRequestsDialog::Build() {
    // The added 1 gives a player without the advancement one full step: a value of 0 makes 5400
    // seconds, a value of 2 makes 3 * 5400 = 16200 seconds, or four and a half hours.
    const double seconds =
        (_root.SessionPlayer().Player().GetAdvancementValue(KelvAPType::ClanRequestsAmount) + 1) * kSecondsPerStep;
    // Generated once and kept, because the size has a random part: the button texts below and the
    // amounts sent on a click must be the same figures. It has to be set before the window is
    // built.
    _size =
        KelvPower::GenerateCache(_root.SessionPlayer(), seconds, seconds, 0, RandomUtility::RandomGenerator(), true);
    const bool canRequest = _data.YouCanRequest();
    // CanRequestIn is read only when requesting is not possible, and it must hold a value then.
    const std::string requestText =
        canRequest
            ? "You can request either money or armies from your clanmates by using the buttons below."
            : "You can send another clan request in " + SharedUtility::TurnForFriendlyString(*_data.CanRequestIn);
    DialogWindow("Clan requests",
                 Section("Ask your clan", Paragraph(RequestLabel, requestText), TextField(RequestMessageBox, "Message"),
                         Row(SecondaryButton(RequestMoneyBtn, "Request " + KelvPanelKit::MoneyRichText(_size.Money)),
                             SecondaryButton(RequestArmiesBtn, "Request " + KelvPanelKit::ArmiesRichText(_size.Armies)))
                             .Gap(Theme::kItemGap)),
                 Section("Help your clanmates", Paragraph(FulfillLabel, FulfillText(_data.UnfulfilledRequests.size())),
                         Column().Gap(Theme::kItemGap).Named("FulfillContainer").As(FulfillContainer)))
        .Width(Theme::kMediumDialogWidth);
    RequestMessageBox->SetText(LocalStorageVM::GetStringOr(*LocalStorageVM::PlayerSpecificBucket(), kMessageKey,
                                                           "I could use resources if anyone can spare them"));
    // A player who has to wait can still gift: only the two request buttons depend on this, and
    // the rows below are added either way.
    RequestMoneyBtn->SetInteractable(canRequest);
    RequestArmiesBtn->SetInteractable(canRequest);
    RequestMoneyBtn->Clicked.Add(*this, [this] { SendRequest(_size.Money, 0); });
    RequestArmiesBtn->Clicked.Add(*this, [this] { SendRequest(0, _size.Armies); });
    for (const KelvClanRequest& request : _data.UnfulfilledRequests) {
        Append(*FulfillContainer, {CreateUnfilledRequestRow(request)});
    }
}

Node KelvClanRequestsDialog::CreateUnfilledRequestRow(const KelvClanRequest& request) {
    ObjectRef row, requester;
    ButtonRef gift;
    // A request is for one kind of resource, so a positive number of armies decides the text and
    // otherwise the money is shown.
    const std::string amount =
        request.Armies > 0 ? KelvPanelKit::ArmiesRichText(request.Armies) : KelvPanelKit::MoneyRichText(request.Money);
    // The message was typed by another player, so it goes through Literal to appear as plain text
    // and not as markup. Building this node also fills row, requester and gift, which the code
    // below needs.
    Node made = Column(Row(Row().Width(kRequesterWidth).As(requester), Line(amount).Width(kAmountWidth).Grow(),
                           PrimaryButton(gift, "Gift").Small().WithIcon("redeem"))
                           .Gap(Theme::kItemGap),
                       Paragraph(RichTextUtility::Literal(request.Message)))
                    .Gap(Theme::kTightGap)
                    .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                    .Radius(Theme::kPanelRadius)
                    .Background(Theme::kRaised)
                    .Named("empty")
                    .As(row);
    // A requester missing from PlayerInfos still gets a row; the profile call then receives null
    // in place of the info.
    const auto info = _data.PlayerInfos.find(request.PlayerID);
    MiniProfile::AddAll(Stack(), request.PlayerID, info == _data.PlayerInfos.end() ? nullptr : &info->second,
                        *requester, {.AllowWrapping = true, .IncludeClan = false});
    // The request and the row reference are captured by value, since the click comes long after
    // this method's locals have gone.
    gift->Clicked.Add(*this, [this, request, row] { FillClicked(request, row); });
    return made;
}

void KelvClanRequestsDialog::FillClicked(const KelvClanRequest& request, ObjectRef row) {
    // The row may have been destroyed by the time the payment is confirmed, hence the test before
    // removing it.
    FillRequest(Payer(), request, Bind([row] {
                    if (row) {
                        row->Destroy();
                    }
                }));
}

void KelvClanRequestsDialog::SendRequest(double money, double armies) {
    Assert::Fatal(!_root.ReadOnly(), "ReadOnly");
    Assert::Fatal(_root.PersistInIndex().has_value(), "No persist");
    // Trimmed once and captured, so the text that is stored after the reply is the text that was
    // sent, whatever the box holds by then.
    const std::string message = Trim(RequestMessageBox->Text());
    Message::KelvCreateClanRequestAsync(
        SignIn::AuthOpt(), _root.Session().ID, money, armies, message,
        WaitDialogVM::During(
            Stack(), "Requesting...", "KelvCreateClanRequest", Bind([this, message](Reply<std::int64_t> reply) {
                // Both expected refusals return before anything is stored or disabled, so the
                // dialog stays usable and the player can shorten the message and try again.
                if (reply.Is(ErrorTypes::StringTooLong)) {
                    AlertVM::DoPopup(Stack(), "Your request message is too long.  Please shorten it", kPopupFont);
                    return;
                }
                if (reply.Is(ErrorTypes::CannotRequestFromClan)) {
                    AlertVM::DoPopup(Stack(), "You've requested from your clan too recently. Try again later.",
                                     kPopupFont);
                    return;
                }
                reply.ThrowIfError();
                LocalStorageVM::PlayerSpecificBucket()->SetValue(kMessageKey, message);
                // The level that asked is the one the server keeps the gift for: it must know it now.
                const KelvSessionScene* scene = KelvSessionScene::Find(_root.Session());
                // Session and index are copied into locals before the branch that may close the
                // dialog, so the save at the end reads nothing from the dialog itself.
                const std::shared_ptr<KelvSession> session = scene ? scene->Session : nullptr;
                const std::optional<int> index = _root.PersistInIndex();
                // While clanmates' requests are listed, the dialog stays open for gifting and only
                // the request buttons are switched off. With an empty list there is nothing left
                // to do in it, so it closes.
                if (!_data.UnfulfilledRequests.empty()) {
                    RequestLabel->SetText("Request sent! You will be notified if a clannmate fills it.");
                    RequestMoneyBtn->SetInteractable(false);
                    RequestArmiesBtn->SetInteractable(false);
                } else {
                    CloseDialog();
                }
                KelvPersistence::ForceSave(session, index, KelvRevisionTracker::AllRevTokens(), "KelvClanRequestSent");
            })));
}

void KelvClanRequestsDialog::FillRequest(const KelvClanRequestPayer& payer, const KelvClanRequest& request,
                                         std::function<void()> successCont) {
    Assert::Fatal(payer.PersistInIndex.has_value(), "No persist");
    KelvSessionPlayer* player = payer.PlayerOpt();
    if (!player) {
        return;
    }
    // Having exactly the amount is enough: 500 armies can fill a request for 500. These two checks
    // only spare a pointless call; the stock may still change before the reply, which is why the
    // amounts are capped again there.
    if (player->Armies < request.Armies) {
        AlertVM::DoPopup(payer.Stack, "You don't have enough armies to fill this request.", kPopupFont);
        return;
    }
    if (player->Money < request.Money) {
        AlertVM::DoPopup(payer.Stack, "You don't have enough money to fill this request.", kPopupFont);
        return;
    }
    const StackRef stack = payer.Stack;
    Message::KelvFulfillClanRequestAsync(
        SignIn::AuthOpt(), request.ID,
        WaitDialogVM::During(
            stack, "Filling request...", "KelvFulfillClanRequest",
            [payer, request, successCont = std::move(successCont)](Reply<> reply) {
                // Both refusals leave the level's stock alone and do not run successCont, so the
                // row in the dialog stays.
                if (reply.Is(ErrorTypes::AlreadyFulfilled)) {
                    AlertVM::DoPopup(payer.Stack, "Someone else filled this request already", kPopupFont);
                    return;
                }
                if (reply.Is(ErrorTypes::KelvClanRequestKeyNotFound)) {
                    AlertVM::DoPopup(payer.Stack, "This request was removed", kPopupFont);
                    return;
                }
                reply.ThrowIfError();
                // Looked up again instead of reusing the earlier pointer, because the level may
                // have closed while the server was answering.
                KelvSessionPlayer* player = payer.PlayerOpt();
                if (!player) {
                    return;
                }
                // What was promised is taken now, up to what the level still holds.
                if (request.Money > 0 && player->Money > 0) {
                    // The test for positive money keeps the minimum from going negative: with a
                    // balance of -50 and a request for 200 it would be -50, and money would be
                    // consumed backwards.
                    player->ConsumeMoney(std::min(request.Money, player->Money), KelvMoneyDestination::ClanRequest);
                }
                if (request.Armies > 0) {
                    // If 500 were promised and 300 are left, 300 are taken and the stock ends at 0
                    // instead of -200.
                    player->Armies -= std::min(request.Armies, player->Armies);
                }
                // Marked after both deductions, so the level counts as changed only once its new
                // amounts are in place.
                payer.MarkDirty("ClanRequest");
                if (successCont) {
                    successCont();
                }
            }));
}

}  // namespace quorvel
