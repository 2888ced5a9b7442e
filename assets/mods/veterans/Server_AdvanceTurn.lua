-- An attack led by a veteran kills one more defender, as long as there is one to kill.
local function HasVeteran(armies)
    for _, unit in ipairs(armies.SpecialUnits) do
        if unit.proxyType == 'CustomSpecialUnit' and unit.ModData == 'veteran' then
            return true
        end
    end
    return false
end

function Server_AdvanceTurn_Order(game, order, result, skip, addOrder)
    if order.proxyType == 'GameOrderAttackTransfer' and result.IsAttack and HasVeteran(order.NumArmies) then
        result.DefendingArmiesKilled = result.DefendingArmiesKilled.Add(Zk.Armies.Create(1))
    end
end
