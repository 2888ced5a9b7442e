-- Every turn each player orders the fortification of their strongest territory, which adds one army to it. The order
-- is a custom order, so it shows in the turn and can be skipped like any other.
function Server_AdvanceTurn_Start(game, addOrder)
    for playerID in pairs(game.ServerGame.Game.PlayingPlayers) do
        addOrder(Zk.GameOrderCustom.Create(playerID, 'Fortify the strongest territory', 'fortify'))
    end
end

local function Strongest(standing, playerID)
    local bestID, most = nil, -1
    for territoryID, territory in pairs(standing.Territories) do
        if territory.OwnerPlayerID == playerID and territory.NumArmies.NumArmies > most then
            bestID, most = territoryID, territory.NumArmies.NumArmies
        end
    end
    return bestID
end

function Server_AdvanceTurn_Order(game, order, result, skip, addOrder)
    if order.proxyType ~= 'GameOrderCustom' or order.Payload ~= 'fortify' then
        return
    end
    local territoryID = Strongest(game.ServerGame.LatestTurnStanding, order.PlayerID)
    if territoryID == nil then
        skip(Zk.ModOrderControl.SkipAndSupressSkippedMessage)
        return
    end
    local change = Zk.TerritoryModification.Create(territoryID)
    change.AddArmies = 1
    addOrder(Zk.GameOrderEvent.Create(order.PlayerID, 'Fortified', nil, { change }), true)
end
