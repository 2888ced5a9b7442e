#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_player.hpp"

namespace quorvel {

class MiniProfileVM;
struct PlayerInfo2;

/// The small card of a player: level, clan, name and marks, tag line, photo and flag, and the way to the full
/// profile. Its static helpers show a player in one line of any row, each adding its widgets at the row's end.
class MiniProfile final : public Dialog {
public:
    MiniProfile(StackRef stack, PlayerIDType playerID, std::string playerNameWithAI, std::string playerNameRaw,
                int level, bool isAI, bool isMember, std::optional<std::string> vacationStringOpt,
                std::optional<ClanPlayerInfo> clanOpt);
    ~MiniProfile() override;

    engine::ImageRef Image;
    engine::ObjectRef PlayerNameContainer;
    engine::LabelRef TaglineLabel;
    engine::ButtonRef ViewFullProfileBtn;
    engine::ImageRef FlagImage;

    /// Opens it with its top left corner at the pointer that asked for it, as far as the window allows.
    static MiniProfile& OpenAtPointer(engine::Object& container, StackRef stack, PlayerIDType playerID,
                                      std::string name, int level, bool isAI, bool isMember,
                                      std::optional<std::string> vacationStringOpt,
                                      std::optional<ClanPlayerInfo> clanOpt);

    /// Shows what the view-model holds; the view-model calls it when the profile arrives.
    void Refresh();
    const MiniProfileVM& VM() const { return *_vm; }

    // One line of a player.
    struct LineOptions {
        bool IncludeTag = false;
        /// Where the inspect button opens the card; none for no button.
        engine::Object* GenericContainerOpt = nullptr;
        std::string Prefix, Suffix;
        bool IncludeLevel = true;
        std::optional<float> FontSize;
        std::optional<engine::Color> OverrideColor;
        bool AllowWrapping = false;
        bool IncludeClan = true;
        bool Bold = false;
    };
    static void AddAll(StackRef stack, PlayerIDType playerID, const PlayerInfo2* player, engine::Object& row,
                       const LineOptions& options);
    static void AddMiniProfileButton(StackRef stack, engine::Object& row, engine::Object& genericContainer,
                                     PlayerIDType playerID, std::string name, int level, bool isMember,
                                     std::optional<ClanPlayerInfo> clanOpt);
    static engine::Label& AddNameLabel(engine::Object& row, const std::string& name, std::optional<int> tag = {},
                                       std::optional<float> fontSize = {}, const std::string& suffix = {});
    static void AddLevelLabel(engine::Object& row, int level, std::optional<float> fontSize = {});
    /// The name that heads a player's card, as large as a heading; a name too long for the card shrinks to fit
    /// before it is cut. The level label beside it takes `kCardNameSize`.
    static engine::Label& AddCardNameLabel(engine::Object& row, const std::string& name);
    static const float kCardNameSize;
    static engine::Object& AddColorRect(std::optional<GameColor> color, engine::Object& row);
    static engine::Object* AddClanOpt(StackRef stack, const std::optional<ClanPlayerInfo>& clan, engine::Object& row);
    static engine::Object* AddClanIcon(StackRef stack, ClanIDType clanID, const std::string& clanName, int iconIncre,
                                       engine::Object& row, bool addSpacerIfNone);
    static engine::Object& AddMemberIcon(engine::Object& row);
    static engine::Object& AddBlacklistIcon(engine::Object& row);
    static engine::Object& AddVacationIcon(engine::Object& row, const std::string& vacation);
    /// The player's photo in its frame, with a figure that shows until the photo has loaded.
    static engine::Node Portrait(engine::ImageRef& image);
    static engine::Object* TryCreateFlagImage(const std::optional<std::string>& code,
                                              const std::optional<std::string>& display, engine::Object& row);

private:
    void Build() override;

    PlayerIDType _playerID;
    int _level;
    bool _isMember;
    std::optional<std::string> _vacation;
    std::optional<ClanPlayerInfo> _clan;
    std::unique_ptr<MiniProfileVM> _vm;
    bool _fullProfileWired = false;
};

}  // namespace quorvel
