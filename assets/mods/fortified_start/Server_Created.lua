-- Slower, steadier games: one army always stays home, neutrals start stronger, and Reinforcement cards are in play.
function Server_Created(game, settings)
    settings.OneArmyStandsGuard = true
    settings.InitialNonDistributionArmies = 4
    local cards = {}
    for cardID, card in pairs(settings.Cards) do
        cards[cardID] = card
    end
    cards[Zk.CardID.Reinforcement] = Zk.CardGameReinforcement.Create(4, 1, 1, 0, Zk.ReinforcementCardMode.Fixed, 0, 5)
    settings.Cards = cards
end
