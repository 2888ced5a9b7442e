-- The mod's menu: how many signal fires burn, a button that lights one more, and one that looks at the last turn.
function Client_PresentMenuUI(rootParent, setMaxSize, setScrollable, game, close)
    setMaxSize(360, 280)
    local column = UI.CreateVerticalLayoutGroup(rootParent)
    local fires = Mod.PublicGameData.Fires or 0
    local status = UI.CreateLabel(column).SetText('Fires lit: ' .. fires)
    UI.CreateButton(column).SetText('Light a fire').SetOnClick(function()
        game.SendGameCustomMessage('Lighting a fire...', { Light = true }, function(answer)
            status.SetText('Fires lit: ' .. answer.Fires)
        end)
    end)
    UI.CreateButton(column).SetText('Mark my lands').SetOnClick(function()
        local mine = {}
        for id, territory in pairs(game.LatestStanding.Territories) do
            if game.Us ~= nil and territory.OwnerPlayerID == game.Us.ID then
                mine[#mine + 1] = id
            end
        end
        game.HighlightTerritories(mine)
        status.SetText('Marked ' .. #mine .. ' territories')
    end)
    UI.CreateButton(column).SetText('Done').SetOnClick(close)
end
