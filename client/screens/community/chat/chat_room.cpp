#include "client/screens/community/chat/chat_room.hpp"

#include <utility>

#include "client/screens/community/chat/chat_room_tab.hpp"
#include "client/ui/docking/dockable_panel.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/widgets/tabs.hpp"
#include "engine/canvas/canvas.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/protocol/community/chat_room.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

struct ChatRoomState {
    /// Which tab the player chose last, for the rest of the run.
    std::optional<bool> StartOnClanChat;
    /// Raised by every open and close, so that a delayed destruction knows whether it is still wanted.
    std::uint32_t CloseChatRoomIdentity = 3;
};

ChatRoomState& State() {
    return RunState<ChatRoomState>();
}

std::optional<int> PlayersClan() {
    const Player* player = SignIn::CurrentPlayerOpt();
    return player && player->ClanID ? std::optional(player->ClanID->GetValue()) : std::nullopt;
}

}  // namespace

ChatRoom::ChatRoom(StackRef stack) : _stack(stack) {}

ChatRoom::~ChatRoom() {
    ChatRoomNumber::RemoveWindow(*this);
}

void ChatRoom::Build() {
    Content(Overlay(Column(Row(TabButton(GlobalChatTab, "Global"), TabButton(ClanChatTab, "Clan"),
                               Badge({ClanChatHighlightNumberLabel, "0"}, Tone::Danger)
                                   .As(ClanChatHighlightNumberContainer)
                                   .Hidden(),
                               Spacer(), IconButton(CloseBtn, "close"))
                               .Gap(Theme::kTightGap)
                               .Padding(Theme::kItemGap, Theme::kTightGap)
                               .As(TabsContainer),
                           Divider(), Overlay().GrowHeight().As(TabContentsContainer))
                        .GrowHeight(),
                    Blank("GenericContainer").As(GenericContainer))
                .Background(Theme::kSurface)
                .Border(Theme::kRaised, Theme::kBorderWidth)
                .GrowHeight()
                .Clipped());
}

ChatRoom* ChatRoom::Of(StackRef stack) {
    Object* window = ControllerOf(stack).ChatRoomInstance.Get();
    return window ? window->Get<ChatRoom>() : nullptr;
}

void ChatRoom::OpenIfClosed(StackRef stack) {
    const std::uint32_t identity = ++State().CloseChatRoomIdentity;
    LoggingVM::Log("TopRightControl", "OpenIfClosed.  identity={}", identity);
    if (ChatRoom* open = Of(stack)) {
        open->_screenOpenedOver = false;
        open->_screenInFront = ControllerOf(stack).ActiveScene().get();
        if (!open->Owner().IsActiveSelf()) {
            open->Owner().SetActive(true);
            open->RefreshPosition();
        }
        open->Opened();
        return;
    }
    SceneController& controller = ControllerOf(stack);
    ChatRoom& window = CreateView<ChatRoom>(&controller.PersistantDialogs(), stack);
    window.Owner().SetName("ChatRoom");
    window.Owner().SetActive(false);
    window.Init([handle = Handle<ChatRoom>(window)] {
        if (!handle) {
            return;
        }
        handle->Owner().SetActive(true);
        handle->RefreshPosition();
        handle->PostLoadScrollToBottom();
        ChatRoomNumber::FireNumberChangedEvent();
    });
}

void ChatRoom::Init(std::function<void()> cont, bool docked) {
    ChatRoomNumber::AddWindow(*this);
    if (docked) {
        ControllerOf(_stack).ChatRoomInstance = Owner();
        CloseBtn->Clicked.Add(*this, [this] { Close(); });
        Owner().Add<DockablePanel>(DockablePanel::Settings{.CanMove = false, .CanResize = false, .CanUndock = false});
        // A window made wide or narrow, or a phone turned, docks or floats the window again, as opening it would.
        if (engine::Canvas* canvas = Owner().GetInParents<engine::Canvas>()) {
            canvas->Resized.Add(*this, [this] {
                if (Owner().IsActiveSelf()) {
                    RefreshPosition();
                }
            });
        }
        _screenInFront = ControllerOf(_stack).ActiveScene().get();
        Shell().SceneShown.Add(*this, [this] { ScreenShown(); });
    }
    if (!State().StartOnClanChat) {
        State().StartOnClanChat = PlayersClan().has_value();
    }
    _tabs = TabsContainer->Add<Tabs>();
    Tab& globalTab = GlobalChatTab->Owner().Add<Tab>();
    Tab& clanTab = ClanChatTab->Owner().Add<Tab>();
    // A player in no clan still finds the Clan tab, which has no room and asks them to join one.
    (*State().StartOnClanChat ? clanTab : globalTab).SetIsActiveTab(true);
    _globalChat = CreateTab("Global", globalTab, "Global", ChatRoomMessage::GlobalChatRoomID);
    _clanChat = CreateTab("Clan", clanTab, "Clan", PlayersClan());
    _tabs->CheckInit(_stack);
    (clanTab.IsActiveTab() ? *_clanChat : *_globalChat).Activated(std::move(cont));
}

ChatRoomTab& ChatRoom::CreateTab(std::string name, Tab& tab, std::string placeholder, std::optional<int> chatRoomID) {
    tab.OverrideClick = [this, &tab] {
        if (&tab.Owner() == &GlobalChatTab->Owner()) {
            State().StartOnClanChat = false;
            _globalChat->Activated();
        } else if (&tab.Owner() == &ClanChatTab->Owner()) {
            State().StartOnClanChat = true;
            _clanChat->Activated();
        } else {
            throw std::logic_error("tab");
        }
        TabChanged();
        return false;
    };
    const Handle<Tab> header = tab;
    ChatRoomTab& contents =
        CreateView<ChatRoomTab>(TabContentsContainer.Get(), _stack, *this, std::move(placeholder), chatRoomID,
                                [this, header] { return IsOpen() && header && header->IsActiveTab(); });
    contents.Owner().SetName(std::move(name));
    contents.RectTransform().Stretch();
    tab.Content = contents.Owner();
    return contents;
}

void ChatRoom::TabChanged() const {
    TimerVM::Delay("ChatRoom", 0, [] { ChatRoomNumber::FireNumberChangedEvent(); });
}

void ChatRoom::RefreshPosition() {
    auto& panel = Owner().Require<DockablePanel>();
    // The screen's width in units: the canvas has it at once when the screen changes, its children after layout.
    const Canvas* canvas = Owner().GetInParents<Canvas>();
    const float width =
        canvas ? canvas->RectTransform().Width() : ControllerOf(_stack).PersistantDialogs().RectTransform().Width();
    const bool dock = width > kDockWidth;
    LoggingVM::Log("ChatRoom", "RefreshPosition dock={}", LoggingVM::Bool(dock));
    RectTransform().SetSize(kHorizontal, kWidth);
    if (dock) {
        panel.SetDock(SideDockedTo::Right, false);
        return;
    }
    if (_screenOpenedOver) {
        return Close();
    }
    panel.SetDock(SideDockedTo::None, true);
    // It floats along the right edge, over the screen, as tall as it.
    RectTransform().SetAnchors({1, 0}, {1, 1});
    RectTransform().SetOffsets({-kWidth, 0}, {0, 0});
}

void ChatRoom::ScreenShown() {
    const void* front = ControllerOf(_stack).ActiveScene().get();
    if (front == std::exchange(_screenInFront, front) || !Owner().IsActiveSelf()) {
        return;
    }
    _screenOpenedOver = true;
    const Canvas* canvas = Owner().GetInParents<Canvas>();
    const float width =
        canvas ? canvas->RectTransform().Width() : ControllerOf(_stack).PersistantDialogs().RectTransform().Width();
    if (width <= kDockWidth) {
        Close();
    }
}

void ChatRoom::Opened() {
    ChatRoomTab& shown = ClanTabActive() ? *_clanChat : *_globalChat;
    shown.Activated();
    TabChanged();
}

void ChatRoom::Close() {
    const std::uint32_t id = ++State().CloseChatRoomIdentity;
    LoggingVM::Log("ChatRoom", "Close.  identity={}", id);
    Owner().SetActive(false);
    ControllerOf(_stack).DockablePanels().CheckForDestroyedPanels();
    LoggingVM::Log("ChatRoom", "Starting delayed destruction of chat room {}", id);
    TimerVM::Delay("ChatRoom-DontPauseTests", kDestroyAfterMs, Bind([this, id] {
                       LoggingVM::Log("ChatRoom", "Destruction of chat room checking. _closeChatRoomIdentity={} id={}",
                                      State().CloseChatRoomIdentity, id);
                       if (State().CloseChatRoomIdentity == id && !Owner().IsActiveSelf()) {
                           ForceClose();
                       }
                   }));
    ChatRoomNumber::FireNumberChangedEvent();
}

void ChatRoom::ForceClose() {
    LoggingVM::Log("ChatRoom", "Destruction of chat room commencing");
    _clanChat->Closing();
    _globalChat->Closing();
    ChatRoomNumber::RemoveWindow(*this);
    SceneController& controller = ControllerOf(_stack);
    controller.ChatRoomInstance = {};
    Owner().Destroy();
    controller.DockablePanels().CheckForDestroyedPanels();
    ChatRoomNumber::FireNumberChangedEvent();
}

void ChatRoom::ForceCloseIfOpen(StackRef stack) {
    if (ChatRoom* window = Of(stack)) {
        window->ForceClose();
    }
}

void ChatRoom::Clear() {
    State().StartOnClanChat.reset();
}

void ChatRoom::PostLoadScrollToBottom() {
    (ClanTabActive() ? *_clanChat : *_globalChat).PostLoadScrollToBottom();
}

bool ChatRoom::NewMessageReceived(const ChatRoomMessage& message) {
    ChatRoomTab& tab = message.ChatRoomID != ChatRoomMessage::GlobalChatRoomID ? *_clanChat : *_globalChat;
    if (tab.ChatRoomID() != message.ChatRoomID || !tab.AddChat(message)) {
        return false;
    }
    tab.ScrollToBottom(false);
    return true;
}

bool ChatRoom::IsOpen() const {
    return Owner().IsActiveSelf();
}

bool ChatRoom::ClanTabActive() const {
    const Tab* tab = ClanChatTab ? ClanChatTab->Owner().Get<Tab>() : nullptr;
    return tab && tab->IsActiveTab();
}

bool ChatRoom::GlobalChatVisible() const {
    const Tab* tab = GlobalChatTab ? GlobalChatTab->Owner().Get<Tab>() : nullptr;
    return tab && tab->IsActiveTab();
}

bool ChatRoom::TabSocketSubscribed(bool clan) const {
    const ChatRoomTab* tab = clan ? _clanChat.Get() : _globalChat.Get();
    return tab && tab->SocketSubscribed();
}

int ChatRoom::NumberOfMessagesWeDidntSendWithIDsHigherThan(bool clan, std::int64_t seen) const {
    const ChatRoomTab* tab = clan ? _clanChat.Get() : _globalChat.Get();
    return tab ? tab->NumberOfMessagesWeDidntSendWithIDsHigherThan(seen) : 0;
}

void ChatRoom::SetClanChatNumber(int number) {
    ClanChatHighlightNumberContainer->SetActive(number > 0);
    ClanChatHighlightNumberLabel->SetText(fmt::format("{}", number));
}

}  // namespace quorvel
