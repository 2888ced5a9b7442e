-- What the game's settings say of this mod.
function Client_PresentSettingsUI(rootParent)
    UI.CreateLabel(rootParent).SetText('Fires are lit by hand')
end
