#include "client/screens/account/top_right_control.hpp"

#include <cmath>

#include <fmt/format.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/openers/developers.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/screens/account/account_openers.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/shell/vantor_admin.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/input/input_system.hpp"
#include "engine/scene/stage.hpp"
#include "engine/services/browser.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/player_refresh.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr Color kCoinsColor = Theme::kPrize;

struct ControlState {
    std::optional<Event<>> Blinking;
    Handle<Popup> DropOut;
    std::vector<std::function<std::optional<TopRightControl::ExtraItem>(StackRef)>> ExtraItems;
    /// By the entry's text, when it may be clicked again.
    Dictionary<std::string, TimeSpan> PausedUntil;
};

ControlState& TopRightState() {
    return RunState<ControlState>();
}

std::string MenuLevelText(const Player& player) {
    return fmt::format("Level {}", player.Level);
}

std::string MenuCoinsText(const Player& player) {
    return SharedUtility::ToCommaString(player.CachedAvailableCoins);
}

/// The clan war timeslot that the server last said the player may join, while they are in a clan.
std::optional<int> OpenClanWarTimeslot() {
    const Player* player = SignIn::IsSignedIn() ? SignIn::CurrentPlayerOpt() : nullptr;
    return player && player->ClanID ? MessageExtrasVM::Get().EligibleForClanWarTimeslot : std::nullopt;
}

bool SomethingUnread() {
    const MessageExtrasVM& extras = MessageExtrasVM::Get();
    return extras.UnreadMailFlag || extras.UnackedInAppNotifications;
}

/// Closes the account menu once the pointer has gone well away to its left or below it.
class CloseWhenPointerMovesAway final : public Component {
public:
    static constexpr float kDistance = 50;

    explicit CloseWhenPointerMovesAway(Popup& popup) : _popup(popup) {}

private:
    void Update() override {
        if (!_popup || ConfigurationVM::IsAutomatedTest()) {
            return;
        }
        const Rect menu = Owner().RectTransform().ScreenRect();
        const Vector2 pointer = Input().MousePosition();
        const float distance = kDistance * UIScale::CanvasScale();
        if (pointer.x < menu.XMin() - distance || pointer.y < menu.YMin() - distance) {
            Logging::Log("TopRightControlDropOut", "Closing since mouse moved away");
            _popup->Close();
        }
    }

    Handle<Popup> _popup;
};

/// The connection line of the account menu: shown while the game wants its live connection, and kept up to date
/// while the menu is open.
class SocketState final : public Component {
public:
    SocketState(Object& row, Icon& image, Label& label) : _row(row), _image(image), _label(label) {}

    enum class State { Hidden, Connected, Connecting, Disconnected };

    static State Now() {
        if (!Sockets::WantsToBeConnected()) {
            return State::Hidden;
        }
        if (Sockets::IsConnected()) {
            return State::Connected;
        }
        return Sockets::IsConnecting() ? State::Connecting : State::Disconnected;
    }

    void Start() override { Show(); }

private:
    void Update() override {
        if (Now() != _shown) {
            Show();
        }
    }

    void Show() {
        _shown = Now();
        if (!_row || !_image || !_label) {
            return;
        }
        _row->SetActive(_shown != State::Hidden);
        const Color color = _shown == State::Connected    ? Theme::kSuccess
                            : _shown == State::Connecting ? kCoinsColor
                                                          : Theme::kDanger;
        Node(*_image).Tint(color);
        _label->SetText(_shown == State::Connected    ? "Connected"
                        : _shown == State::Connecting ? "Connecting..."
                                                      : "Disconnected");
    }

    ObjectRef _row;
    Handle<Icon> _image;
    LabelRef _label;
    State _shown = State::Hidden;
};

}  // namespace

Event<>& BlinkingStateEvent() {
    ControlState& state = TopRightState();
    if (!state.Blinking) {
        state.Blinking.emplace();
        MessageExtrasVM::Get().UnreadMailFlagChangedOpt = [] { TopRightState().Blinking->Raise(); };
    }
    return *state.Blinking;
}

void MailIcon::SetFlashing(bool flashing) {
    _isFlashing = flashing;
    _redraw = true;
}

void MailIcon::Update() {
    Icon* icon = Owner().GetInChildren<Icon>();
    if (!icon || (!_isFlashing && !std::exchange(_redraw, false))) {
        return;
    }
    const auto millisecond = static_cast<std::int64_t>(TimeZk::Monotonic().TotalMilliseconds()) % 1000;
    const bool secondPicture = _isFlashing && millisecond > 499;
    if (_isFlashing) {
        Owner().Stage().WakeWithin(static_cast<double>(500 - millisecond % 500) / 1000);
    }
    icon->SetName(secondPicture ? "mark_email_unread" : _isFlashing ? "mail" : _resting);
    Node(*icon).Tint(secondPicture ? Theme::kWarning : Theme::kStrongText);
}

std::optional<std::string> TopRightControl::AdminText(std::optional<int> tier1, std::optional<int> tier2) {
    if (!tier1) {
        return std::nullopt;
    }
    if (tier2) {
        return fmt::format("{}", *tier2);
    }
    return *tier1 == 0 ? std::nullopt : std::optional(fmt::format("{}", *tier1));
}

void TopRightControl::Build() {
    Content(Row(Badge({AdminLabel, ""}, Tone::Warning).Named("AdminBadge"),
                Row(IconButton(ChatRoomBtn, "forum"), Badge({ChatHighlightNumberLabel, "0"}, Tone::Danger),
                    Badge({GlobalNumberLabel, "0"}, Tone::Neutral))
                    .Gap(Theme::kTightGap)
                    .As(ChatContainer),
                Row(Glyph("account_circle", Theme::kLeadIconSize).As(HeadImage),
                    Glyph("mail", Theme::kLeadIconSize).As(MailIconObject),
                    Badge("Clan war", Tone::Warning).As(ClanWarHighlight).Named("ClanWarBadge"))
                    .Gap(Theme::kTightGap)
                    .Clickable(TopRightBtn)
                    .Padding(Theme::kItemGap)
                    .Radius(Theme::kPillRadius)
                    .Named("AccountBtn"))
                .Gap(Theme::kItemGap));
    ChatHighlightNumberContainer = ChatHighlightNumberLabel->Owner().Parent()
                                       ? *ChatHighlightNumberLabel->Owner().Parent()
                                       : ChatHighlightNumberLabel->Owner();
    GlobalNumberContainer =
        GlobalNumberLabel->Owner().Parent() ? *GlobalNumberLabel->Owner().Parent() : GlobalNumberLabel->Owner();
    AdminContainer = *Owner().Find("AdminBadge");
    AdminContainer->SetActive(false);
    MailIconObject->Add<MailIcon>().SetFlashing(true);
    TopRightBtn->Clicked.Add(*this, [this] { BtnClicked(); });
    ChatRoomBtn->Clicked.Add(*this, [this] { Open::ToggleChatRoom(_stack); });

    ChatRoomNumber::NumberChangedEvent().Add(*this, [this] { RefreshChatNumber(); });
    VantorAdmin::Get().AdminRefresh.Add(*this, [this] { Refresh(); });
    BlinkingStateEvent().Add(*this, [this] { Refresh(); });
    App().SignInChanged.Add(*this, [this](bool) { Refresh(); });
    Refresh();
}

void TopRightControl::Refresh() {
    const bool unread = SomethingUnread();
    MailIconObject->SetActive(unread);
    HeadImage->SetActive(!unread);
    ClanWarHighlight->SetActive(OpenClanWarTimeslot().has_value());
    RefreshChatNumber();
    const VantorAdmin& admin = VantorAdmin::Get();
    const auto text = AdminText(admin.Tier1, admin.Tier2);
    AdminContainer->SetActive(text.has_value());
    AdminLabel->SetText(text.value_or(""));
}

void TopRightControl::RefreshChatNumber() {
    const auto& windows = ChatRoomNumber::Windows();
    const IChatRoomWindow* window = windows.empty() ? nullptr : windows.front();
    const int clan = window && window->IsOpen() && window->ClanTabActive() ? 0 : ChatRoomNumber::ClanChatNumber();
    ChatHighlightNumberContainer->SetActive(clan > 0);
    ChatHighlightNumberLabel->SetText(fmt::format("{}", clan));
    if (window) {
        ChatRoomNumber::Windows().front()->SetClanChatNumber(clan);
    }
    const int global =
        window && window->IsOpen() && window->GlobalChatVisible() ? 0 : ChatRoomNumber::GlobalChatNumber();
    GlobalNumberLabel->SetText(global >= ChatRoomNumber::kUncounted ? "99+" : fmt::format("{}", global));
    // Only a signed-in player can chat.
    ChatContainer->SetActive(SignIn::IsSignedIn());
    GlobalNumberContainer->SetActive(global > 0);
}

std::vector<std::function<std::optional<TopRightControl::ExtraItem>(StackRef)>>& TopRightControl::ExtraItems() {
    return TopRightState().ExtraItems;
}

void TopRightControl::OpenTriagePage(StackRef stack, std::string path) {
    // The browser holds no sign-in: the server gives a link that names the triager on that page alone, once.
    Message::GetPageLinkAsync(
        SignIn::AuthOpt(), path,
        WaitDialogVM::During(stack, "Opening...", "GetPageLink", [path](Reply<std::optional<std::string>> reply) {
            const std::string page = FullAddress(path);
            engine::Browser::Open(reply.Error || !reply.Value ? page : page + "?Link=" + UrlEncode(*reply.Value));
        }));
}

void TopRightControl::BtnClicked() {
    if (Handle<Popup>& open = TopRightState().DropOut) {
        open->Close();
        open = {};
        return;
    }
    ShowMenu();
}

void TopRightControl::ShowMenu() {
    const Player* player = SignIn::CurrentPlayerOpt();
    const bool full = SignIn::IsSignedInFull();
    SceneStack& stack = _stack;
    const auto item = [](std::string text, std::string icon, std::function<void()> action) {
        return MenuItem(std::move(text), std::move(action)).WithIcon(std::move(icon));
    };
    LabelRef levelLabel, coinsLabel;
    const Node header =
        player
            ? Column(Row(Line(RichTextUtility::Literal(player->Name.value_or("Unnamed"))).Grow(),
                         Badge({levelLabel, MenuLevelText(*player)}).Named("LevelLabel")),
                     Row(Glyph("toll", Theme::kSwatchSize).Tint(kCoinsColor),
                         Caption({coinsLabel, MenuCoinsText(*player)}).Tint(kCoinsColor).Named("CoinsLabel")),
                     Caption("Sign in to safeguard your account.  This also allows you to access your games and "
                             "purchases from other devices.")
                         .Hidden(full))
                  .Padding(Theme::kPanelPadding)
                  .Gap(Theme::kTightGap)
            : Column(
                  Caption(App().Profile.IsKelv
                              ? "Create a free account to keep track of your progress and allow you to access it from "
                                "other devices"
                              : "Create a free account to keep track of your progress, unlock multi-player, and play "
                                "community levels!"))
                  .Padding(Theme::kPanelPadding)
                  .MaxWidth(Theme::kReadingWidth);

    const Node menu = Column(header).Named("AccountMenu");
    const auto add = [&](Node node) { node.AddTo(menu.Get()); };
    const VantorAdmin& admin = VantorAdmin::Get();
    if (admin.Tier1) {
        // The page opens in the browser and the menu stays, so that the other entries are still at hand.
        const bool tier2 = admin.Tier2.has_value();
        ButtonRef reports;
        add(MenuToggle(reports, tier2 ? "Reports" : fmt::format("{} reports need attention!", *admin.Tier1))
                .WithIcon("flag"));
        reports->Clicked.Add(*reports, [&stack, tier2] {
            OpenTriagePage(stack, tier2 ? "/Admin/Reports2" : "/Admin/Reports1");
            VantorAdmin::Get().Clear();
        });
    }
    if (!player || SignIn::IsSignedInSilent()) {
        add(item("Sign in", "login", [&stack] { Open::SignInScreen(stack, {}); }));
    }
    if (player) {
        add(item("Profile", "person", [&stack, id = player->ID] { Open::FullProfile(stack, id); }));
        add(item("Achievements", "military_tech", [&stack] { Open::Achievements(stack); }));
        // The entries say what waits in them as it changes while the menu is open: mail or a notice that arrives,
        // the notifications read elsewhere, a clan war timeslot that opens or closes. An entry's icon blinks while
        // there is something in it to read, as the corner's icon does.
        ButtonRef mailEntry, noticesEntry, clanWarEntry;
        add(MenuItem(mailEntry).WithIcon("mail").Named("MailBtn"));
        mailEntry->Clicked.Add(*mailEntry, [&stack] { Open::PrivateMail(stack); });
        add(MenuItem(noticesEntry).WithIcon("notifications").Named("NotificationsBtn"));
        noticesEntry->Clicked.Add(*noticesEntry, [&stack] { Open::InAppNotifications(stack); });
        if (player->ClanID) {
            add(item("My clan", "shield", [&stack, clan = *player->ClanID] { Open::Clan(stack, clan); }));
        }
        // The season in progress, and over it the timeslot that the server says the player may still join.
        add(MenuItem(clanWarEntry).WithIcon("sports_kabaddi").Named("ClanWarsBtn"));
        clanWarEntry->Clicked.Add(*clanWarEntry, [&stack] { SendrakSceneController::ClanWarBtnClicked(stack); });
        const auto follow = [mailEntry, noticesEntry, clanWarEntry] {
            const MessageExtrasVM& extras = MessageExtrasVM::Get();
            const auto blink = [](const ButtonRef& entry, bool unread, const char* resting) {
                if (!entry) {
                    return;
                }
                MailIcon* icon = entry->Owner().Get<MailIcon>();
                if (unread && !icon) {
                    icon = &entry->Owner().Add<MailIcon>(resting);
                }
                if (icon) {
                    icon->SetFlashing(unread);
                }
            };
            if (mailEntry) {
                mailEntry->SetText(extras.UnreadMailFlag ? "Mail (unread)" : "Mail");
            }
            blink(mailEntry, extras.UnreadMailFlag, "mail");
            if (noticesEntry) {
                noticesEntry->SetText(extras.UnackedInAppNotifications ? "Notifications (new)" : "Notifications");
            }
            blink(noticesEntry, extras.UnackedInAppNotifications, "notifications");
            if (clanWarEntry) {
                clanWarEntry->SetText(OpenClanWarTimeslot() ? "Clan wars (slot open)" : "Clan wars");
            }
        };
        follow();
        BlinkingStateEvent().Add(menu.Get(), follow);
    }
    // A member has their clan's entry instead: they would have to leave it to join another.
    if (!player || !player->ClanID) {
        add(item("Join a clan", "group_add", [&stack] { Open::OpenClans(stack); }));
    }
    for (const auto& extra : TopRightState().ExtraItems) {
        std::optional<ExtraItem> entry = extra(stack);
        if (!entry) {
            continue;
        }
        if (!entry->PauseMillisecondsOpt) {
            add(item(std::move(entry->Text), std::move(entry->Icon), std::move(entry->Action)));
            continue;
        }
        // The pause outlasts the menu, which closes on the click as on every other entry's.
        ButtonRef button;
        add(MenuItem(button, entry->Text).WithIcon(entry->Icon));
        button->Clicked.Add(
            *button, [text = entry->Text, pause = *entry->PauseMillisecondsOpt, action = std::move(entry->Action)] {
                TopRightState().PausedUntil[text] = TimeZk::Monotonic() + TimeSpan::FromMilliseconds(pause);
                action();
            });
        const auto paused = TopRightState().PausedUntil.find(entry->Text);
        if (paused != TopRightState().PausedUntil.end() && paused->second > TimeZk::Monotonic()) {
            button->SetInteractable(false);
            const auto left = static_cast<int>(std::ceil((paused->second - TimeZk::Monotonic()).TotalMilliseconds()));
            TimerVM::Delay(entry->Text, left, [button] {
                if (button) {
                    button->SetInteractable(true);
                }
            });
        }
    }
    add(item("Settings", "settings", [&stack] { Open::Settings(stack); }));
    add(item("Help", "help", [&stack] { Open::Help(stack); }));
    if (player && player->MapDevelopmentEnabled) {
        add(item("Map development", "map", [&stack] { Open::MyMaps(stack); }));
    }
    if (player && SignIn::HasFlag(PlayerFlags::ModDevelopmentEnabled)) {
        add(item("Mod development", "code", [&stack] { Open::ModDevelopment(stack); }));
    }
    if (full) {
        add(item("Sign out", "logout", [&stack] { SignInUtility::SignOut(stack); }));
    }
    {
        Handle<Icon> socketImage;
        LabelRef socketLabel;
        const Node socketRow = Row(Glyph(socketImage, "circle", 12), Caption({socketLabel, ""}))
                                   .Padding(Insets::Symmetric(Theme::kRowPaddingAcross, Theme::kRowPaddingDown))
                                   .Named("SocketContainer");
        add(socketRow);
        // On the menu, which stays active while the row hides.
        menu.Get().Add<SocketState>(socketRow.Get(), *socketImage, *socketLabel);
    }
    Popup& popup = engine::ShowMenu(TopRightBtn->Owner(), {menu});
    menu.Get().Add<CloseWhenPointerMovesAway>(popup);
    TopRightState().DropOut = popup;
    // Coins and a level that move while the menu is open, here or on another device, show at once.
    App().CoinsChanged.Add(menu.Get(), [levelLabel, coinsLabel] {
        if (!SignIn::IsSignedIn()) {
            return;
        }
        if (levelLabel) {
            levelLabel->SetText(MenuLevelText(SignIn::CurrentPlayer()));
        }
        if (coinsLabel) {
            coinsLabel->SetText(MenuCoinsText(SignIn::CurrentPlayer()));
        }
    });
    // Coins granted or won and a level reached since the record was read show as soon as the server tells of them.
    if (player && ConfigurationVM::HasServer()) {
        SignIn::RefreshPlayerQuietly(menu.Get().Bind([levelLabel, coinsLabel](const SignInReturn&) {
            const Player& now = SignIn::CurrentPlayer();
            if (levelLabel) {
                levelLabel->SetText(MenuLevelText(now));
            }
            if (coinsLabel) {
                coinsLabel->SetText(MenuCoinsText(now));
            }
        }));
    }
}

}  // namespace quorvel
