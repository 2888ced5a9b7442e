-- In games where players pick their territories, the neutral ones grow before the picking starts.
function Server_StartDistribution(game, standing)
    for _, territory in pairs(standing.Territories) do
        if territory.IsNeutral then
            territory.NumArmies = territory.NumArmies.Add(Zk.Armies.Create(1))
        end
    end
end
