-- Counts the territories that each player captures. Every third turn the leader's war chest pays out: two more
-- armies of income for good.
require('helpers')

function Server_AdvanceTurn_Order(game, order, result, skip, addOrder)
    if order.proxyType ~= 'GameOrderAttackTransfer' or not result.IsAttack or not result.IsSuccessful then
        return
    end
    local data = Mod.PublicGameData
    data.Captures = data.Captures or {}
    Helpers.Add(data.Captures, order.PlayerID, 1)
    Mod.PublicGameData = data
end

function Server_AdvanceTurn_End(game, addOrder)
    local turn = game.Game.NumberOfTurns + 1
    if turn % 3 ~= 0 then
        return
    end
    local data = Mod.PublicGameData
    local leader, captures = Helpers.Leader(data.Captures or {})
    if leader == nil then
        return
    end
    local bonus = Mod.Settings.Bonus or 2
    local income = Zk.IncomeMod.Create(leader, bonus, 'War chest')
    addOrder(Zk.GameOrderEvent.Create(leader, 'The war chest pays out after ' .. captures .. ' captures', nil, nil,
        nil, {income}))
    Helpers.Add(data, 'Payouts', 1)
    Mod.PublicGameData = data
    print('Turn ' .. turn .. ': the war chest pays player ' .. leader)
end
