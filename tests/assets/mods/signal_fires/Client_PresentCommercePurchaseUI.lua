-- A line in the dialog where gold is spent, and a button that closes that dialog.
function Client_PresentCommercePurchaseUI(rootParent, game, close)
    local row = UI.CreateHorizontalLayoutGroup(rootParent)
    UI.CreateLabel(row).SetText('Signal fires cost no gold')
    UI.CreateButton(row).SetText('Leave the market').SetOnClick(close)
end
