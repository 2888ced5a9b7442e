-- Notes each refresh in the mod's log, with the turn that the game has reached.
function Client_GameRefresh(game)
    Refreshes = (Refreshes or 0) + 1
    print('Refresh ' .. Refreshes .. ' at turn ' .. game.Game.NumberOfTurns)
end
