#include "client/screens/account/editors/account_editors.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/screens/account/coins/purchase_dialog.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/accounts/account_checks.hpp"
#include "shared/protocol/coins/products.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/account/account_vms.hpp"
#include "shared/viewmodels/account/purchase_items_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr std::pair<int, PlayerFlags> kPurchasableColors[] = {
    {25, PlayerFlags::CanUseColorTyrianPurple},     {28, PlayerFlags::CanUseColorMardiGras},
    {31, PlayerFlags::CanUseColorRoyalBlue},        {32, PlayerFlags::CanUseColorWildStrawberry},
    {49, PlayerFlags::CanUseColorSmokyBlack},       {50, PlayerFlags::CanUseColorGreenPrison},
    {51, PlayerFlags::CanUseColorBlueDiagonals},    {52, PlayerFlags::CanUseColorGreenDiagonals},
    {53, PlayerFlags::CanUseColorHeartsStrawberry}, {54, PlayerFlags::CanUseColorHeartsOrchid},
    {55, PlayerFlags::CanUseColorSendrak},          {56, PlayerFlags::CanUseColorDiceOrange},
    {57, PlayerFlags::CanUseColorDicePink},         {58, PlayerFlags::CanUseColorArcherOrangeRed},
    {59, PlayerFlags::CanUseColorArcherGreen},
};

/// Tells the player when the items for sale could not be had.
void ItemsFailed(StackRef stack, const char* source, bool couldNotConnect) {
    if (couldNotConnect) {
        CouldNotConnectDialog::Show(stack, source);
    } else {
        AlertVM::DoPopup(stack, "Purchases are not available, try back later");
    }
}

/// A narrow form page: the back arrow, the fields, and the one action in the footer.
template <NodeLike... Children>
Node EditorColumn(Children&&... children) {
    return Column(std::forward<Children>(children)...).Gap(Theme::kGroupGap);
}

/// Once a change is saved: the player's record is read again, the screen that opened the editor shows it, and the
/// editor closes.
void RefreshPlayerAndClose(Screen& editor, const Action& refresh) {
    SignInUtility::RefreshPlayer(editor.Stack(), editor.Bind([&editor, refresh] {
        if (refresh) {
            refresh();
        }
        editor.Close();
    }));
}

}  // namespace

// The name.

ChangeNameScene::ChangeNameScene(StackRef stack, Action refresh)
    : Screen(stack, "Change Name"), _refresh(std::move(refresh)) {}

void ChangeNameScene::Open(StackRef stack, Action refresh) {
    ChangeNameScene& screen = MakeScreen<ChangeNameScene>(stack, std::move(refresh));
    PurchaseItemsVM::GetPurchaseItems(
        stack, screen.Bind([&screen](const GetProductsReturn& items) { screen.GotItems(items); }),
        [stack](bool couldNotConnect) { ItemsFailed(stack, "ChangeNameScene", couldNotConnect); });
}

void ChangeNameScene::Build() {
    ScreenPage(EditorColumn(Paragraph({MainLabel, ""}), FormRow("Name", TextField(NameBox)).As(NameRow),
                            Footer(PrimaryButton(PurchaseBtn, "Purchase"), PrimaryButton(SubmitBtn, "Change name"))));
    SetPageWidth(Theme::kDialogWidth);
    NameBox->SetTextSilently(SignIn::CurrentPlayer().Name.value_or(""));
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
    PurchaseDialog::PurchasesChanged().Add(*this, [this] { Refresh(); });
    Refresh();
}

void ChangeNameScene::GotItems(const GetProductsReturn& items) {
    const auto found = items.Products.find(Product::NameChangeID);
    if (found != items.Products.end() && found->second.ForSale() && found->second.Price()->PriceCoins) {
        const Product item = found->second;
        PurchaseBtn->SetText("Purchase for " + PurchaseDialog::CoinPriceLabel(item, false));
        PurchaseBtn->Clicked.Add(*this, [this, item] {
            SignInUtility::CheckSilentSignup(
                Stack(), [stack = StackRef(Stack()), item] { PurchaseDialog::BuyWithCoins(stack, item); });
        });
    } else {
        PurchaseBtn->SetInteractable(false);
    }
    Push();
}

int ChangeNameScene::LevelEligible() const {
    return SignIn::CurrentPlayer().LevelElligibleForNameChange;
}

bool ChangeNameScene::IsElligibleForNameChange() const {
    return SignIn::CurrentPlayer().MayChangeNameForFree();
}

void ChangeNameScene::Refresh() {
    const bool eligible = IsElligibleForNameChange();
    MainLabel->SetText(eligible ? "You can change the name that players see you as.  Please note you can only change "
                                  "your name every 5 levels."
                                : fmt::format("You can only change your name every 5 levels.  You will be eligible to "
                                              "change it again for free at level {} or click Purchase to change it "
                                              "now.",
                                              LevelEligible()));
    PurchaseBtn->Owner().SetActive(!eligible);
    NameRow->SetActive(eligible);
    SubmitBtn->Owner().SetActive(eligible);
}

void ChangeNameScene::SubmitClicked() {
    const std::string name = NameBox->Text();
    if (const auto problem = ChangeUsernameVM::Validate(name)) {
        AlertVM::DoPopup(Stack(), *problem);
        return;
    }
    AlertVM::DoPrompt(
        Stack(), "Are you sure you wish to change your name to \"" + RichTextUtility::Literal(name) + "\"?",
        {"Yep, Change me!", "Cancel"}, Bind([this, name](int button) {
            if (button != 0) {
                return;
            }
            Message::ChangeUsernameAsync(
                SignIn::AuthOpt(), name,
                WaitDialogVM::During(
                    Stack(), "Changing name...", "ChangeUsername", Bind([this](const Reply<>& reply) {
                        if (reply.Is(ErrorTypes::CannotChangeUsernameSoQuickly)) {
                            AlertVM::DoPopup(Stack(), "Sorry, you've changed your name too recently.");
                            return;
                        }
                        if (reply.Is(ErrorTypes::StringTooLong)) {
                            AlertVM::DoPopup(Stack(), "Sorry, that name is too long.  Please choose a shorter name.");
                            return;
                        }
                        reply.ThrowIfError();
                        RefreshPlayerAndClose(*this, _refresh);
                    })));
        }));
}

// The colours.

ChangeColorScene::ChangeColorScene(StackRef stack, bool primary, Action refreshParent)
    : Screen(stack, "Change Color"), _primary(primary), _refreshParent(std::move(refreshParent)) {}

void ChangeColorScene::Open(StackRef stack, bool primary, Action refreshParent) {
    ChangeColorScene& screen = MakeScreen<ChangeColorScene>(stack, primary, std::move(refreshParent));
    screen.Refresh(screen.Bind([&screen] { screen.Push(); }));
}

void ChangeColorScene::Build() {
    ScreenPage(EditorColumn(
        Paragraph({MainLabel, std::string("Select the color you'd like to play as.") +
                                  (_primary ? "" : " This color will be used if your primary color isn't available.")}),
        Column().Gap(Theme::kTightGap).As(ColorsContainer)));
    SetPageWidth(Theme::kDialogWidth);
    PurchaseDialog::PurchasesChanged().Add(*this, [this] { Refresh({}); });
}

void ChangeColorScene::Refresh(Action cont) {
    PurchaseItemsVM::GetPurchaseItems(
        Stack(), Bind([this, cont](const GetProductsReturn& items) {
            Fill(items);
            if (cont) {
                cont();
            }
        }),
        [stack = StackRef(Stack())](bool couldNotConnect) { ItemsFailed(stack, "ChangeColorScene", couldNotConnect); });
}

void ChangeColorScene::Fill(const GetProductsReturn& items) {
    Dictionary<int, Product> forSale;
    for (const auto& [id, item] : items.Products) {
        if (item.Type == PurchaseItem::Color && item.ForSale() && item.Color()) {
            forSale.emplace(*item.Color(), item);
        }
    }
    const Player& player = SignIn::CurrentPlayer();
    const std::optional<GameColor> current = _primary ? player.DefaultColor : player.AlternateColor;
    ColorsContainer->DestroyChildren();

    std::vector<std::pair<GameColor, std::optional<PlayerFlags>>> offered;
    for (const GameColor color : GameColor::BaseColors()) {
        offered.emplace_back(color, std::nullopt);
    }
    for (const auto& [index, flag] : kPurchasableColors) {
        offered.emplace_back(GameColor::FromIndex(index), flag);
    }
    for (const auto& [color, flag] : offered) {
        const bool locked = flag && !player.Flags.IsEnabled(*flag);
        const auto item = forSale.find(color.Index);
        if (locked && item == forSale.end()) {
            continue;
        }
        std::string text = color.Name();
        Action click;
        bool interactable = true;
        if (current == color) {
            text += " (current)";
            interactable = false;
        } else if (locked) {
            text = "Purchase " + text + " " + PurchaseDialog::CoinPriceLabel(item->second, false);
            click = [stack = StackRef(Stack()), product = item->second] {
                PurchaseDialog::BuyWithCoins(stack, product);
            };
        } else {
            click = [this, color] { SubmitClicked(color); };
        }
        Node option = PromptFromList::CreateButton(text, Utility::ColorOrGameColor(color), std::move(click),
                                                   Utility::ColorFromGameColor(color), Alignment::MiddleLeft)
                          .Named(fmt::format("Color{}", color.Index));
        if (!interactable) {
            option = option.Disabled();
        }
        option.AddTo(*ColorsContainer);
    }
}

void ChangeColorScene::SubmitClicked(GameColor newColor) {
    const Player& player = SignIn::CurrentPlayer();
    const GameColor primary = _primary ? newColor : player.DefaultColor.value_or(newColor);
    const std::optional<GameColor> alternate = _primary ? player.AlternateColor : std::optional(newColor);
    Message::ChangeDefaultColorAsync(
        SignIn::AuthOpt(), primary, alternate,
        WaitDialogVM::During(
            Stack(), "Changing color...", "ChangeDefaultColor", Bind([this, newColor](const Reply<>& reply) {
                if (reply.Is(ErrorTypes::AlternateColorCannotMatchDefaultColor)) {
                    AlertVM::DoPopup(Stack(), "You cannot pick the same color for both your primary and alternate");
                    return;
                }
                reply.ThrowIfError();
                SignInUtility::RefreshPlayer(Stack(), Bind([this, newColor] {
                                                 if (_refreshParent) {
                                                     _refreshParent();
                                                 }
                                                 const bool primary = _primary;
                                                 Close();
                                                 if (primary) {
                                                     App().LocalColorChanged.Raise(newColor);
                                                 }
                                             }));
            })));
}

// The e-mail address.

ChangeEmailScene::ChangeEmailScene(StackRef stack, Action refresh)
    : Screen(stack, "Change Email"), _refresh(std::move(refresh)) {}

void ChangeEmailScene::Build() {
    ScreenPage(EditorColumn(Paragraph("The address you sign in with, and where your notifications go."),
                            FormRow("E-mail", TextField(EmailBox, "you@example.com")),
                            FormRow("Current password", PasswordField(PasswordBox)),
                            Caption("Changing it signs you out on your other devices."),
                            Footer(PrimaryButton(SubmitBtn, "Change e-mail"))));
    SetPageWidth(Theme::kDialogWidth);
    EmailBox->SetTextSilently(SignIn::Email());
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
}

void ChangeEmailScene::SubmitClicked() {
    const std::string email = EmailBox->Text();
    if (!ZkUtility::EmailIsValid(email)) {
        AlertVM::DoPopup(Stack(), ChangeEmailVM::NotValidMessage);
        return;
    }
    if (PasswordBox->Text().empty()) {
        AlertVM::DoPopup(Stack(), "Please enter your current password, which a new address needs.");
        return;
    }
    AlertVM::DoPrompt(Stack(),
                      "Are you sure you want to change your e-mail address to \"" + RichTextUtility::Literal(email) +
                          "\"? Please be sure it's typed correctly or you won't be able to sign in!",
                      {"Looks good", "Cancel"}, Bind([this, email](int button) {
                          if (button != 0) {
                              return;
                          }
                          // The server takes a new address only with the password, not with this device's token alone.
                          const std::string password = PasswordBox->Text();
                          Message::ChangeEmailAsync(
                              Auth(EncodedAuth(SignIn::Email(), password)), email,
                              WaitDialogVM::During(Stack(), "Changing email...", "ChangeEmail",
                                                   Bind([this, email, password](const Reply<>& reply) {
                                                       EndChangeEmail(reply, email, password);
                                                   })));
                      }));
}

void ChangeEmailScene::EndChangeEmail(const Reply<>& reply, const std::string& email, const std::string& password) {
    if (reply.Is(ErrorTypes::EmailInUse)) {
        AlertVM::DoPopup(Stack(), ChangeEmailVM::EmailInUseMessage);
        return;
    }
    if (reply.Is(ErrorTypes::AuthFailed) || reply.Is(ErrorTypes::MustUseAuthWithPassword)) {
        AlertVM::DoPopup(Stack(), ChangePasswordVM::OldPasswordWrong);
        return;
    }
    if (reply.Is(ErrorTypes::BruteForceLimitReached)) {
        AlertVM::DoPopup(Stack(), "Sorry, you've tried too many e-mail addresses.  Please try again later.");
        return;
    }
    if (reply.Is(ErrorTypes::DisposableEmailNotAllowed)) {
        AlertVM::DoPopup(Stack(),
                         "Sorry, Quorvel does not allow disposable e-mail sites.  These were often "
                         "used by spammers and malicious users, so they had to be disabled.");
        return;
    }
    reply.ThrowIfError();
    SignInUtility::EmailChanged(email);
    // The new address signed every device out, this one too: it signs in again with the password just typed, which
    // is not kept.
    Message::SignInAsync(Auth(EncodedAuth(email, password)), /*throwOnSuspended*/ false, /*getBlackList*/ false,
                         /*getToast*/ false, ZkUtility::ClientPlatform(), std::nullopt,
                         WaitDialogVM::During(Stack(), "Signing in...", "ChangeEmail.SignIn",
                                              Bind([this](const Reply<std::optional<SignInReturn>>& signedIn) {
                                                  signedIn.ThrowIfError();
                                                  if (signedIn.Value) {
                                                      SignInUtility::PasswordChanged(signedIn.Value->Token);
                                                  }
                                                  if (_refresh) {
                                                      _refresh();
                                                  }
                                                  Close();
                                              })));
}

// The password.

ChangePasswordScene::ChangePasswordScene(StackRef stack, Action refresh)
    : Screen(stack, "Change Password"), _refresh(std::move(refresh)) {}

void ChangePasswordScene::Build() {
    const Auth held = SignIn::AuthOpt();
    _requireOldPassword =
        !held || !(std::holds_alternative<FacebookRepeatAuth>(*held) || std::holds_alternative<AppleRepeatAuth>(*held));
    ScreenPage(EditorColumn(FormRow("Current password", PasswordField(OldPasswordBox)).As(OldPasswordRow),
                            FormRow("New password", PasswordField(NewPasswordBox1)),
                            FormRow("New password again", PasswordField(NewPasswordBox2)),
                            Caption("Changing it signs you out on your other devices."),
                            Footer(PrimaryButton(SubmitBtn, "Change password"))));
    SetPageWidth(Theme::kDialogWidth);
    OldPasswordRow->SetActive(_requireOldPassword);
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
}

void ChangePasswordScene::SubmitClicked() {
    if (NewPasswordBox1->Text() != NewPasswordBox2->Text()) {
        AlertVM::DoPopup(Stack(), ChangePasswordVM::PasswordMismatch);
        return;
    }
    if (const auto reason =
            ZkUtility::BadPasswordReason(NewPasswordBox2->Text(), SignIn::CurrentPlayer().Name.value_or(""))) {
        AlertVM::DoPopup(Stack(), std::string(*reason) + "  Please try again.");
        return;
    }
    const Auth auth =
        _requireOldPassword ? Auth(EncodedAuth(SignIn::Email(), OldPasswordBox->Text())) : SignIn::AuthOpt();
    Message::ChangePasswordAsync(auth, NewPasswordBox2->Text(),
                                 WaitDialogVM::During(Stack(), "Changing password...", "ChangePassword",
                                                      Bind([this](const Reply<std::optional<std::string>>& reply) {
                                                          EndChangePassword(reply);
                                                      })));
}

void ChangePasswordScene::EndChangePassword(const Reply<std::optional<std::string>>& reply) {
    if (reply.Is(ErrorTypes::MustUseAuthWithPassword)) {
        _requireOldPassword = true;
        OldPasswordRow->SetActive(true);
        AlertVM::DoPopup(Stack(), "For security reasons, please enter your current password and submit again.");
        return;
    }
    if (reply.Is(ErrorTypes::AuthFailed)) {
        AlertVM::DoPopup(Stack(), ChangePasswordVM::OldPasswordWrong);
        return;
    }
    reply.ThrowIfError();
    // The server signs every other device out and gives this one a new token; the password itself is not kept.
    Assert::Fatal(reply.Value.has_value(), "The server sent no new token");
    SignInUtility::PasswordChanged(*reply.Value);
    if (_refresh) {
        _refresh();
    }
    Close();
}

// The vacation.

ChangeVacationsScene::ChangeVacationsScene(StackRef stack, Action refresh)
    : Screen(stack, "Change Vacation"), _refresh(std::move(refresh)) {}

std::string ChangeVacationsScene::MainText() {
    const Player& player = SignIn::CurrentPlayer();
    const int used = player.NumVacationsUsed();
    std::string text = fmt::format(
        "If you're going to be away from Quorvel for a while, you can enable Vacation Mode which prevents you from "
        "being booted while you're away.\n\nNote that game creators can configure games to not honor vacations, so "
        "check your game settings and surrender from any games that don't honor vacations before leaving on your "
        "vacation.\n\nYou have used {} vacation{} this year out of your allowable {}",
        used, used == 1 ? "" : "s", player.EffectiveNumVacationsPerYear());
    if (player.IsOnVacation()) {
        text += "\n\nYou are currently on vacation until " + ToString(player.OnVacationUntil) + " GMT";
    }
    return text;
}

void ChangeVacationsScene::Build() {
    ScreenPage(EditorColumn(Paragraph({MainLabel, MainText()}),
                            Footer(PrimaryButton(StartVacationBtn, "Start vacation").WithIcon("beach_access"))));
    SetPageWidth(Theme::kDialogWidth);
    StartVacationBtn->Clicked.Add(*this, [this] { StartVacation(); });
}

void ChangeVacationsScene::StartVacation() {
    AlertVM::DoPrompt(
        Stack(),
        "Are you sure you're ready to begin your vacation?  Playing any game will end it, so be sure that beginning "
        "your vacation is the last thing you do before you leave.",
        {"Yes", "Cancel"}, Bind([this](int button) {
            if (button != 0) {
                return;
            }
            Message::ChangeVacationStatusAsync(
                SignIn::AuthOpt(), 10,
                WaitDialogVM::During(
                    Stack(), "Starting vacation...", "ChangeVacationStatus", Bind([this](const Reply<>& reply) {
                        if (reply.Is(ErrorTypes::CannotGoOnVacationWhileStillInLadder)) {
                            AlertVM::DoPopup(Stack(), ChangeVacationVM::CannotGoOnVacationWhileStillInLadder);
                            return;
                        }
                        if (reply.Is(ErrorTypes::TooManyVacationsInOneYear)) {
                            AlertVM::DoPopup(Stack(), ChangeVacationVM::TooManyVacationsInOneYearMessage);
                            return;
                        }
                        reply.ThrowIfError();
                        RefreshPlayerAndClose(*this, _refresh);
                    })));
        }));
}

}  // namespace quorvel
