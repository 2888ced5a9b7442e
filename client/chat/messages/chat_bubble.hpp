#pragma once

#include <memory>
#include <string>

#include "engine/ui/node.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {

class TweenRunnerZk;

/// What every chat's message bubble shares, the game's and the rooms': the rounded panel behind the text, its
/// sender's colour, and the copy that a long press makes.
namespace ChatBubble {

/// The panel behind a message, in the chat's raised colour until the sender's colour is painted on it.
engine::Node Panel(engine::Node content, engine::PanelRef& bubble);

/// The bubble in the sender's colour, and its text in the colour that reads on it.
void Paint(engine::Panel& bubble, engine::Label& text, GameColor color);

}  // namespace ChatBubble

/// A long press on a bubble: the message goes to the clipboard as the reader reads it, without markup, and the
/// bubble flashes white and back.
class ChatBubbleCopy {
public:
    ChatBubbleCopy();
    ~ChatBubbleCopy();

    /// `owner` is the bubble's view, which the flash lives no longer than.
    void Copy(const engine::Component& owner, engine::PanelRef bubble, const std::string& plainText);

private:
    std::shared_ptr<TweenRunnerZk> _flashOpt;
};

}  // namespace quorvel
