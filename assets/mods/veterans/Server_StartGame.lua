-- Each player starts with a veteran on the territory where they hold the most armies.
function Server_StartGame(game, standing)
    local best = {}
    for territoryID, territory in pairs(standing.Territories) do
        local owner = territory.OwnerPlayerID
        if owner > 0 then
            local armies = territory.NumArmies.NumArmies
            if best[owner] == nil or armies > best[owner].Armies then
                best[owner] = { ID = territoryID, Armies = armies }
            end
        end
    end
    for owner, place in pairs(best) do
        local builder = Zk.CustomSpecialUnitBuilder.Create(owner)
        builder.Name = 'Veteran'
        builder.IncludeABeforeName = true
        builder.AttackPower = 4
        builder.DefensePower = 4
        builder.CombatOrder = 10
        builder.DamageToKill = 6
        builder.DamageAbsorbedWhenAttacked = 6
        builder.CanBeAirliftedToSelf = true
        builder.ModData = 'veteran'
        local territory = standing.Territories[place.ID]
        territory.NumArmies = territory.NumArmies.Add(Zk.Armies.Create(0, { builder.Build() }))
    end
end
