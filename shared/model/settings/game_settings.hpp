#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "shared/foundation/time/date_time.hpp"
#include "shared/model/settings/game_settings_base.hpp"

namespace quorvel {

class GameTemplate;
class XmlFields;
struct PlayerInfo2;
struct XmlAttributeOrder;
enum class TemplateCategoryType : std::uint8_t;

/// What a game is started with: its rules, where they came from and who starts it.
class GameStartSettings : public GameSettingsBase {
public:
    /// Absent when the host changed the template's settings.
    std::optional<TemplateIDType> TemplateIDUsed;
    std::optional<std::string> TemplateName;
    std::shared_ptr<const PlayerInfo2> StartedByInfo;
    std::optional<std::string> GameInviteCode;

    static GameStartSettings CreateFromTemplate(const GameTemplate& gameTemplate, bool customized);

    bool TemplateHasName() const;
    /// The template's name, "Custom" or "(Deleted)".
    std::string TemplateNameForDisplay() const;

    /// A template with these rules and, given a game, its seats. With `restoreOpenSeats` a seat that was open is open
    /// again, rather than kept for the player who took it.
    virtual GameTemplate CreateTemplateFromGame(const GameZk* gameOpt, const MapDetails& map,
                                                TemplateCategoryType category, bool restoreOpenSeats) const;

    std::uint8_t GetToken() const override { return kStartToken; }
    void Fields(BinaryIO& io) override;
    template <class IO>
    void FieldList(IO& io);
};

/// The settings of a game that exists.
class GameSettings final : public GameStartSettings {
public:
    // The limits of the boot settings, in minutes unless named otherwise.
    static constexpr int MinimumBootTimeForRealTimeGames = 1;
    static constexpr int MaximumBootTimeForRealTimeGames = 15;
    static constexpr int MinimumBootTimeForMultiDayGames = 10 * 60;
    static constexpr int MaximumDirectBootTimeForMultiDayGames = 100 * 24 * 60;
    static constexpr int MaxInitialBankInRealTimeGames = 20;
    static constexpr int MaxBankingBootInRealTimeGamesInSeconds = 60;
    static constexpr int MaxBankingBootInMultiDayGamesInMinutes = 24 * 60;

    /// Set by the server on the device; not part of the binary form.
    bool SinglePlayer = false;
    DateTime Created;
    /// The host.
    std::optional<PlayerIDType> StartedBy;
    /// When above 0, the players are put into random teams of this size as the game starts.
    int AtStartDivideIntoTeamsOf = 0;
    /// The number of players that a mega game is for.
    std::optional<int> MegaGame;
    int CoinPrize = 0;
    bool MapTestingGame = false;
    bool IsArchived = false;
    /// The oldest protocol version that can open the game.
    std::uint16_t MinimumVersionRequired = 0;

    std::optional<int> TournamentID;
    std::optional<std::string> TournamentName;
    /// As `ParsePrizes` reads them.
    std::optional<std::string> TournamentPrizesOpt;
    std::optional<LadderIDType> LadderID;
    std::optional<int> ClanWarTimeslotID;
    bool IsQuickmatchGame = false;
    /// Present for a game that the server made of its own accord.
    std::optional<std::string> AutoGameID;

    /// The settings for a new game. Even when `settings` are those of a game, the new one is no part of a quick match
    /// or clan war, and its template's name is left for the server to fill in.
    static GameSettings CreateFromStartSettings(const GameStartSettings& settings);
    GameSettings Clone() const { return CreateFromStartSettings(*this); }

    bool MultiPlayer() const { return !SinglePlayer; }
    bool IsHost(PlayerIDType playerID) const { return StartedBy == playerID; }
    bool IsAutoGame() const { return AutoGameID.has_value(); }
    bool IsTournamentLadderQuickmatchOrClanWar() const;
    bool IsCoinsGame() const;
    /// Whether the players may end the game by vote: not where the game decides more than itself (a tournament's
    /// round, a ladder's rating, a clan war's win, coins), nor alone against the device.
    bool OffersVoteToEnd() const;
    bool KillRatesAreModified() const;
    int OneArmyMustStandGuardOneOrZero() const { return OneArmyStandsGuard ? 1 : 0; }

    /// The direct boot time and what is banked on top of it, in one line.
    std::string DirectBootTimeSummaryString() const;
    /// What `BankingBootTimes` gives a player: "Receives 30 seconds per minute (added on turn advance)".
    static std::string ReceivesBankDescription(int bankSetting, bool realTime);
    static std::string ComerceArmyMultiplierExplanation(int costMultiplier);
    static std::string CommerceCityCostExplanation(int cityBaseCost);

    /// Also keeps how the teams were formed.
    GameTemplate CreateTemplateFromGame(const GameZk* gameOpt, const MapDetails& map, TemplateCategoryType category,
                                        bool restoreOpenSeats) const override;

    std::uint8_t GetToken() const override { return kGameToken; }
    void Fields(BinaryIO& io) override;
    /// The form in a saved game, whose attributes have an order of their own.
    void Fields(XmlFields& io) { FieldList(io); }
    static const XmlAttributeOrder& XmlOrder();
    template <class IO>
    void FieldList(IO& io);
};

/// The settings that every game of a tournament starts with.
class TournamentSettings final : public GameStartSettings {
public:
    DateTime Created;
    PlayerIDType StartedBy;

    std::uint8_t GetToken() const override { return kTournamentToken; }
    void Fields(BinaryIO& io) override;
};

}  // namespace quorvel
