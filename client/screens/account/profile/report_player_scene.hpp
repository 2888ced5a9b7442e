#pragma once

#include <string>

#include "client/platform/openers/account.hpp"
#include "client/ui/navigation/screen.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

/// Tells the server's operator what another player did, in general, in a game or in a post. The operator and the
/// triagers they named read it; the reported player is not told who reported them.
class ReportPlayerScene final : public Screen {
public:
    ReportPlayerScene(StackRef stack, PlayerIDType player, std::string name, Open::ReportedPlace place);

    static void Open(StackRef stack, PlayerIDType player, std::string name, Open::ReportedPlace place);

    engine::InputFieldRef ReasonBox;
    engine::ButtonRef SendBtn;

    void SendClicked();

private:
    void Build() override;

    PlayerIDType _player;
    std::string _name;
    Open::ReportedPlace _place;
};

}  // namespace quorvel
