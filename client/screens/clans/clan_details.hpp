#pragma once

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// The clan's tagline, link and bio, and the ways to change or delete its picture and icon.
class ClanManagementDetailsScene final : public Screen {
public:
    static constexpr std::size_t kMaxImageBytes = 3'000'000;

    ClanManagementDetailsScene(StackRef stack, ClanForClient data);

    engine::InputFieldRef TaglineBox, LinkBox, BioBox;
    engine::ButtonRef SaveBtn, ChangeImageBtn, ChangeIconBtn;

    /// Loads the viewer's clan first.
    static void Open(StackRef stack);
    void SaveClicked();
    void ChangeImage(bool icon);

    static std::string PictureIntro();
    static std::string IconIntro();

private:
    void Build() override;

    ClanForClient _data;
};

/// Whether anyone may join the clan now, and the button that opens or closes it.
class ClanManagementOpen final : public Screen {
public:
    ClanManagementOpen(StackRef stack, ClanIDType clanID);

    engine::ButtonRef OpenClanBtn, CloseClanBtn;
    engine::LabelRef StatusLabel;

    static void Open(StackRef stack, ClanIDType clanID);
    /// Reloads the clan and shows its status.
    void Refresh(Action cont);
    void SetOpen(bool open);

private:
    void Build() override;

    ClanIDType _clanID;
};

}  // namespace quorvel
