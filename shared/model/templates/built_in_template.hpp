#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class GameTemplate;

/// A built-in template, known by id and name until its settings are first asked for.
class LazyLoadGameTemplate {
public:
    LazyLoadGameTemplate(TemplateIDType id, std::string_view templateName, std::function<GameTemplate()> load);

    /// The whole program shares it: copy it to change it.
    const GameTemplate& Template() const;
    std::string ToString() const { return std::string(TemplateName); }

    TemplateIDType ID;
    std::string_view TemplateName;

private:
    std::function<GameTemplate()> _load;
    mutable std::shared_ptr<const GameTemplate> _template;
};

/// The templates that come with the game: `GetBuiltInTemplate(BuiltInTemplate::Tutorial).Template()`.
namespace BuiltInTemplate {

std::span<const LazyLoadGameTemplate> All();
/// Throws for an id that is not among them.
const LazyLoadGameTemplate& GetBuiltInTemplate(TemplateIDType templateID);
const LazyLoadGameTemplate* TryGetBuiltInTemplate(TemplateIDType templateID);

/// The levels of the path that follow the campaign. They are not built into the game: the server keeps and serves
/// them, and the simulator plays them.
namespace PathLevel {
std::span<const LazyLoadGameTemplate> All();
const LazyLoadGameTemplate* TryGet(TemplateIDType templateID);
}  // namespace PathLevel

// What the server would otherwise be asked about a template's map. The answers hold for every built-in one.
inline constexpr bool IsPureSkillDistribution = true;
inline constexpr bool OverriddenBonusesIsPureSkill = true;
inline constexpr bool IsBlacklistedMap = false;

// Multi-player games.
inline constexpr TemplateIDType Default{0};
inline constexpr TemplateIDType Strategic1v1{11};
inline constexpr TemplateIDType Strategic2v2{19};

// Tutorials, quick levels and challenges.
inline constexpr TemplateIDType Tutorial{21};
inline constexpr TemplateIDType SurrenderTutorial{84};
inline constexpr TemplateIDType SP1{12};
inline constexpr TemplateIDType SP2{13};
inline constexpr TemplateIDType SP3{14};
inline constexpr TemplateIDType SP4{15};
inline constexpr TemplateIDType C1{16};
inline constexpr TemplateIDType C2{17};

// The campaign.
inline constexpr TemplateIDType First{50};
inline constexpr TemplateIDType Fog{51};
inline constexpr TemplateIDType Rnf{52};
inline constexpr TemplateIDType Wst{53};
inline constexpr TemplateIDType Ebc{54};
inline constexpr TemplateIDType Bc{55};
inline constexpr TemplateIDType SIntro{56};
inline constexpr TemplateIDType Boss1{57};
inline constexpr TemplateIDType Cmdr{58};
inline constexpr TemplateIDType Prior{59};
inline constexpr TemplateIDType Airc{60};
inline constexpr TemplateIDType Trans{61};
inline constexpr TemplateIDType Midd{62};
inline constexpr TemplateIDType Bonus{63};
inline constexpr TemplateIDType Hops{78};
inline constexpr TemplateIDType Comm{85};
inline constexpr TemplateIDType Boss2{65};
inline constexpr TemplateIDType Prog{64};
inline constexpr TemplateIDType LD{66};
inline constexpr TemplateIDType Oasg{67};
inline constexpr TemplateIDType Cap{79};
inline constexpr TemplateIDType Nosplit{68};
inline constexpr TemplateIDType HFog{69};
inline constexpr TemplateIDType EFog{70};
inline constexpr TemplateIDType Boss3{74};
inline constexpr TemplateIDType Bomb{71};
inline constexpr TemplateIDType Offens{72};
inline constexpr TemplateIDType Rnd{73};
inline constexpr TemplateIDType Dly{75};
inline constexpr TemplateIDType MA{76};
inline constexpr TemplateIDType MAI{77};
inline constexpr TemplateIDType Gift{80};
inline constexpr TemplateIDType Dip{81};
inline constexpr TemplateIDType Snc{82};
inline constexpr TemplateIDType Boss4{83};

}  // namespace BuiltInTemplate
}  // namespace quorvel
