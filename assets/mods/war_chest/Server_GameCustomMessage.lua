-- Answers a player who asks how the war chest stands.
require('helpers')

function Server_GameCustomMessage(game, playerID, payload, setReturn)
    local data = Mod.PublicGameData
    local captures = data.Captures or {}
    local leader = Helpers.Leader(captures)
    setReturn({ Mine = captures[playerID] or 0, Leader = leader, Payouts = data.Payouts or 0, Asked = payload.Question })
end
