#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/screens/community/chat/chat_room_numbers.hpp"
#include "engine/ui/view.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class SceneStack;

/// Switches between the mail pictures every half second while there is something unread.
class MailIcon final : public engine::Component {
public:
    /// `resting` is the icon shown while it does not flash.
    explicit MailIcon(std::string resting = "mail") : _resting(std::move(resting)) {}

    void SetFlashing(bool flashing);
    bool IsFlashing() const { return _isFlashing; }

private:
    void Update() override;

    std::string _resting;
    bool _isFlashing = false;
    bool _redraw = true;
};

/// The account's corner of nearly every screen: the player's head, or blinking mail while something is unread, the
/// unread chat counts, clan-war and report badges, and the account's menu.
class TopRightControl final : public engine::View {
public:
    explicit TopRightControl(SceneStack& stack) : _stack(stack) {}

    engine::ButtonRef TopRightBtn, ChatRoomBtn;
    engine::ObjectRef HeadImage, MailIconObject, ChatHighlightNumberContainer, ClanWarHighlight;
    engine::ObjectRef ChatContainer, GlobalNumberContainer, AdminContainer;
    engine::LabelRef ChatHighlightNumberLabel, GlobalNumberLabel, AdminLabel;

    void Refresh();
    void RefreshChatNumber();
    /// Opens the account's menu, or closes it if it is open.
    void BtnClicked();

    /// An entry that another part of the game adds to the menu for the screen on top of the stack.
    struct ExtraItem {
        std::string Text, Icon;
        std::function<void()> Action;
        /// With a pause, the entry waits that long after a click, also in a menu opened again meanwhile, before it
        /// may be clicked again; its timer takes its text for a name.
        std::optional<int> PauseMillisecondsOpt;
    };
    /// Each is asked as the menu opens, and its entry goes above "Settings".
    static std::vector<std::function<std::optional<ExtraItem>(StackRef)>>& ExtraItems();

    /// The admin label's text: the second tier's count if there is one, else the first tier's; nothing for none or 0.
    static std::optional<std::string> AdminText(std::optional<int> tier1, std::optional<int> tier2);

private:
    void Build() override;
    void ShowMenu();
    /// Opens the triagers' page of reports in the browser, named for the signed-in triager.
    static void OpenTriagePage(StackRef stack, std::string path);

    SceneStack& _stack;
};

/// Raised whenever mail or notifications become read or unread, or the clan war timeslot open to the player changes,
/// for every account control, its open menu and every mail icon.
engine::Event<>& BlinkingStateEvent();

}  // namespace quorvel
