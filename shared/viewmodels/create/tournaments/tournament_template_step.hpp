#pragma once

#include <functional>
#include <vector>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

class CreateVM;
class GameTemplate;
struct MapDetails;

/// The step of the tournament wizard that picks the template of every game: only ranked quick-match templates, whose
/// map can hold the tournament's games and whose mods may be used in it.
class TournamentTemplateScreenVM {
public:
    explicit TournamentTemplateScreenVM(CreateVM& createVM) : _create(&createVM) {}

    void GetBuiltInTemplates(std::function<void(std::vector<GameTemplateInfo>)> cont);
    /// Applies the chosen template, keeping the pace chosen before.
    void Submit(const GameTemplateInfo& templateInfo, Action cont);
    void CheckIfTemplateCanBeUsed(const GameTemplate& settings, const MapDetails& map, bool isPublicTournament,
                                  std::function<void(bool)> cont);

private:
    CreateVM* _create;
    Lifetime _lifetime;
};

}  // namespace quorvel
