#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/model/cards/player_cards.hpp"
#include "shared/model/income/player_income.hpp"
#include "shared/model/orders/game_order.hpp"
#include "shared/model/standing/territory_modification.hpp"

namespace quorvel {

/// Something that happened outside ordinary play, put into a turn by the engine or a mod, with its changes.
class GameOrderEvent final : public ListedOrder<GameOrderEvent> {
public:
    static constexpr OrderKind kKind = OrderKind::Event;

    using PlayerResources = Dictionary<PlayerIDType, ResourceAmounts>;
    using PlayerPieces = Dictionary<PlayerIDType, Dictionary<CardIDType, int>>;
    using PlayerWholeCards = Dictionary<PlayerIDType, CardInstanceIDType>;

    /// While one of these lives, new events are marked as the work of that mod.
    class ModScope {
    public:
        explicit ModScope(std::optional<ModIDType> modID);
        ModScope(const ModScope&) = delete;
        ModScope& operator=(const ModScope&) = delete;
        ~ModScope();

    private:
        std::optional<ModIDType> _outer;
    };

    std::string Message;
    /// Who sees the event whatever it changes. Absent means everyone.
    std::optional<HashSet<PlayerIDType>> VisibleToOpt;
    std::vector<TerritoryModification> TerritoryModifications;
    /// Amounts that are set outright.
    std::optional<PlayerResources> SetResourceOpt;
    /// A JSON object with the further changes. The accessors below parse or rewrite it on every call.
    std::optional<std::string> MetadataOpt;
    std::optional<ModIDType> ModID;

    GameOrderEvent() : ListedOrder(kKind) {}
    /// Throws a `ServerException` for too long a message, too many modifications or too many viewers.
    GameOrderEvent(PlayerIDType playerID, std::string message, std::optional<HashSet<PlayerIDType>> visibleToOpt = {},
                   std::vector<TerritoryModification> territoryModifications = {},
                   std::optional<PlayerResources> setResourceOpt = {}, const std::vector<IncomeMod>& incomeMods = {});

    /// The event that removes every income modifier.
    static std::shared_ptr<GameOrderEvent> CreateResetModifiedIncome(HashSet<PlayerIDType> affectedPlayerIDs);

    std::vector<IncomeMod> IncomeMods() const;
    void SetIncomeMods(const std::vector<IncomeMod>& incomeMods);
    bool ResetsIncomeMods() const;

    /// Negative amounts are taken away.
    std::optional<PlayerResources> AddResourceOpt() const;
    void SetAddResourceOpt(const PlayerResources& resources);

    /// Negative numbers are taken from the player's team.
    std::optional<PlayerPieces> AddCardPiecesOpt() const;
    void SetAddCardPiecesOpt(const PlayerPieces& pieces);

    std::optional<PlayerWholeCards> RemoveWholeCardsOpt() const;
    void SetRemoveWholeCardsOpt(const PlayerWholeCards& cards);

    /// The part of the map to show when the event is played back.
    std::optional<RectangleVM> JumpToActionSpotOpt() const;
    void SetJumpToActionSpotOpt(const std::optional<RectangleVM>& spot);

    bool TouchesCards() const;

    // Called before a mod's value is stored; they refuse a bad one with a script error. Other fields take any value.
    /// For both the resources to set and those to add.
    static void ValidateModSet_Resources(const GameZk& game, const PlayerResources& resources);
    static void ValidateModSet_AddCardPiecesOpt(const GameZk& game, const PlayerPieces& pieces);

    std::string FriendlyDescription(const GameZk& game, const GameStanding* standing) const override;
    std::string ToString() const override;

    void OwnFields(auto& io) {
        io("Message", Message);
        io("MetadataOpt", MetadataOpt);
        io("ModID", ModID);
        io("SetResourceOpt", SetResourceOpt, Xml("SetResourcesOpt"), XmlWith(ResourcesXml), InAnyOrder);
        io("TerritoryModifications", TerritoryModifications, Xml("terrMod"));
        io("VisibleToOpt", VisibleToOpt, XmlWith(ViewersXml), InAnyOrder);
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    /// Each player's amounts, read leniently as older files wrote them.
    static void ResourcesXml(SerializeHelper h, const char* name, std::optional<PlayerResources>& resources);
    /// "1,2,3", or "null" for everyone.
    static void ViewersXml(SerializeHelper h, const char* name, std::optional<HashSet<PlayerIDType>>& viewers);

    void ApplySpecific(const GameZk& game, GameStanding& standing, int turnNumber) const override;
};

/// What the engine worked out about an event's cards. New cards get their IDs here, so that every replay agrees.
class GameOrderEventResult final : public ListedResult<GameOrderEventResult> {
public:
    static constexpr OrderKind kKind = OrderKind::Event;

    /// A JSON object, read by the accessors below.
    std::optional<std::string> MetadataOpt;

    explicit GameOrderEventResult(std::optional<std::string> metadataOpt = {})
        : ListedResult(kKind), MetadataOpt(std::move(metadataOpt)) {}

    /// The result of the event when it happens on the given standing.
    static std::shared_ptr<GameOrderEventResult> Resolve(const GameOrderEvent& event, const GameZk& game,
                                                         const GameStanding& standing);

    /// The whole cards that the event's pieces completed, by the player who receives them.
    std::optional<Dictionary<PlayerIDType, std::vector<CardInstance>>> GetCardInstancesCreatedOpt() const;
    std::vector<CardInstance> CardInstancesCreated() const;
    /// One text for each whole card that the event was to take away.
    std::optional<std::vector<std::string>> GetResultMessagesOpt() const;

    std::shared_ptr<GameOrderResult> Clone() const override;

    void OwnFields(auto& io) { io("MetadataOpt", MetadataOpt); }
};

}  // namespace quorvel
