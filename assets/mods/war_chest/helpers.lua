-- Shared by the files of the war chest.
Helpers = {}

--- Adds to a counter of a table, which starts at 0.
function Helpers.Add(counts, key, amount)
    counts[key] = (counts[key] or 0) + amount
end

--- The player with the most captures, or nil when nobody has any. Ties go to the lower ID.
function Helpers.Leader(captures)
    local leader, most = nil, 0
    for playerID, count in pairs(captures) do
        if count > most or (count == most and leader ~= nil and playerID < leader) then
            leader, most = playerID, count
        end
    end
    return leader, most
end
