#pragma once

#include <string>

#include "engine/ui/view.hpp"
#include "shared/protocol/tournaments/tournament_info.hpp"

namespace quorvel {

class SceneStack;

/// One tournament of a list: its name and creator, its shape, coin terms and settings, when it starts, what waits for
/// the player, its map and its boot time. A tap opens its page.
class TournamentInfoControl final : public engine::View {
public:
    /// `isOpen` where the row stands among tournaments open to anyone, which say when the player has joined.
    TournamentInfoControl(SceneStack& stack, TournamentInfo tournament, bool isOpen);

    engine::LabelRef TournamentNameLabel, CoinsLabel, InfoLabel, StartsLabel, YourTurnLabel, BootTimeLabel;
    engine::ObjectRef SettingsIconsContainer;
    engine::ImageRef MapThumbnail;

    int TournamentID() const { return _tournament.TournamentID; }

    /// "16-player single elimination tournament. (3 spaces left)", or "Round robin tournament".
    static std::string MakeInfoLine(const TournamentInfo& tournament, bool isOpen);
    /// "Starts in 5 minutes", "Starting very soon", or nothing while the server's clock is unknown.
    static std::string StartsLabelText(const TournamentInfo& tournament);
    /// The invitation waiting for an answer and unread chat, in their colours.
    static std::string YourTurnLabelRichText(const TournamentInfo& tournament);
    /// The name, and the creator's in grey.
    static std::string NameText(const TournamentInfo& tournament);

private:
    void Build() override;

    SceneStack& _stack;
    TournamentInfo _tournament;
    bool _isOpen;
};

}  // namespace quorvel
