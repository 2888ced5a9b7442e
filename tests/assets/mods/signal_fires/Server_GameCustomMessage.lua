-- Lights one more signal fire for whoever asks, and answers with how many burn.
function Server_GameCustomMessage(game, playerID, payload, setReturn)
    local data = Mod.PublicGameData
    if payload.Light then
        data.Fires = (data.Fires or 0) + 1
        Mod.PublicGameData = data
    end
    setReturn({ Fires = data.Fires or 0 })
end
