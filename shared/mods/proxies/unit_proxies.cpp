/*
 * Gives mod scripts read-only views of special units and a writable view of the builder for custom
 * ones. Each type has a key table, built on first use and then kept, that maps key names to
 * readers and, for the builder, to checked writers. ModProxyRO picks the table by the unit's Kind
 * and casts the unit to match. A script fills a builder key by key and calls its Build, whose
 * result goes back through ModProxyRO, so it reaches the script as an ordinary read-only unit.
 */
#include "shared/mods/proxies/unit_proxies.hpp"

#include "shared/authority/game/server_game.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/units/bosses.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "shared/mods/proxies/proxy_keys.hpp"

namespace quorvel::mods {
namespace {

template <class Unit>
using UnitKeys = ProxyKeys<Unit, SpecialUnit>;

// Adds the keys that all unit kinds share. The table is consumed and returned, so this wraps a
// finished chain.
template <class Unit>
UnitKeys<Unit> WithIdentity(UnitKeys<Unit>&& keys) {
    return std::move(keys)
        .Read("ID", [](Unit& unit, ProxyContext&) { return ToLua(unit.ID); })
        .Read("OwnerID", [](Unit& unit, ProxyContext&) { return ToLua(unit.OwnerID); })
        .ListWritable("OwnerID");
}

// For commanders and bosses the key CombatOrder shows DamageOrder(); custom units take theirs from
// their properties instead.
template <class Unit>
LuaValue CombatOrder(Unit& unit, ProxyContext&) {
    return ToLua(unit.DamageOrder());
}

template <class Unit>
LuaValue Power(Unit& unit, ProxyContext&) {
    return ToLua(unit.Power());
}

const UnitKeys<Commander>& CommanderKeys() {
    static const auto keys = WithIdentity(UnitKeys<Commander>("Commander").Read("CombatOrder", CombatOrder<Commander>));
    return keys;
}

// The static is made once per Boss type, so name and withPower count only on the first call for
// that type. A type must therefore be passed the same arguments everywhere.
template <class Boss>
const UnitKeys<Boss>& HealthBossKeys(const char* name, bool withPower) {
    static const auto keys = [&] {
        auto built = UnitKeys<Boss>(name).Read("CombatOrder", CombatOrder<Boss>);
        // This is a run-time test, so Power<Boss> is compiled for Boss1 as well, and a type used
        // here needs a Power() method even when the key is left out.
        if (withPower) {
            built = std::move(built).Read("Power", Power<Boss>);
        }
        return WithIdentity(std::move(built).Field("Health", &Boss::Health).ListWritable("Health"));
    }();
    return keys;
}

// As in HealthBossKeys, the name given on the first call for a type is the one that stays. Stage
// takes the place of Health, and Power is always present.
template <class Boss>
const UnitKeys<Boss>& StagedBossKeys(const char* name) {
    static const auto keys = WithIdentity(UnitKeys<Boss>(name)
                                              .Read("CombatOrder", CombatOrder<Boss>)
                                              .Read("Power", Power<Boss>)
                                              .Field("Stage", &Boss::Stage)
                                              .ListWritable("Stage"));
    return keys;
}

const UnitKeys<CustomSpecialUnit>& CustomUnitKeys() {
    using U = CustomSpecialUnit;
    static const auto keys = [] {
        auto built = UnitKeys<U>("CustomSpecialUnit");
        // The member pointer is captured by value because the reader outlives this call. Each read
        // goes through Properties() again, so no property value is stored in the table.
        const auto property = [&]<class Member>(const char* key, Member CustomUnitProperties::*member) {
            built = std::move(built).Read(
                key, [member](U& unit, ProxyContext&) { return ToLua(unit.Properties().*member); });
        };
        property("Name", &CustomUnitProperties::Name);
        property("IncludeABeforeName", &CustomUnitProperties::IncludeABeforeName);
        property("AttackPower", &CustomUnitProperties::AttackPower);
        property("DefensePower", &CustomUnitProperties::DefensePower);
        property("AttackPowerPercentage", &CustomUnitProperties::AttackPowerPercentage);
        property("DefensePowerPercentage", &CustomUnitProperties::DefensePowerPercentage);
        property("CombatOrder", &CustomUnitProperties::CombatOrder);
        property("DamageToKill", &CustomUnitProperties::DamageToKill);
        property("DamageAbsorbedWhenAttacked", &CustomUnitProperties::DamageAbsorbedWhenAttacked);
        property("CanBeGiftedWithGiftCard", &CustomUnitProperties::CanBeGiftedWithGiftCard);
        property("CanBeTransferredToTeammate", &CustomUnitProperties::CanBeTransferredToTeammate);
        property("CanBeAirliftedToSelf", &CustomUnitProperties::CanBeAirliftedToSelf);
        property("CanBeAirliftedToTeammate", &CustomUnitProperties::CanBeAirliftedToTeammate);
        property("IsVisibleToAllPlayers", &CustomUnitProperties::IsVisibleToAllPlayers);
        property("TextOverHeadOpt", &CustomUnitProperties::TextOverHeadOpt);
        property("ImageFilename", &CustomUnitProperties::ImageFilename);
        property("ModData", &CustomUnitProperties::ModData);
        property("ModID", &CustomUnitProperties::ModID);
        // Health is a member of the unit itself, so it can't go through property, which reaches
        // only into Properties().
        return WithIdentity(std::move(built).Field("Health", &U::Health).ListWritable("ModID").ListWritable("Health"));
    }();
    return keys;
}

const ProxyKeys<CustomSpecialUnitBuilder>& BuilderKeys() {
    using B = CustomSpecialUnitBuilder;
    using P = CustomUnitProperties;
    static const auto keys = [] {
        auto built = ProxyKeys<B>("CustomSpecialUnitBuilder");
        // Owner is deduced on its own because the pointers below name two classes, P and B. The
        // expression builder.*member compiles for both only while the builder derives from the
        // properties.
        const auto field = [&]<class Owner, class Member, class Check>(const char* key, Member Owner::*member,
                                                                       Check check) {
            built = std::move(built)
                        .Read(key, [member](B& builder, ProxyContext&) { return ToLua(builder.*member); })
                        .Write(key, [member, check](B& builder, const LuaValue& value, ProxyContext& context) {
                            // Conversion and check both come before the assignment, so if either
                            // throws, the builder keeps its old value.
                            Member converted = [&] {
                                // An optional member goes to FromLuaOpt with its inner type.
                                // std::string has a value_type too, char, so without the exclusion
                                // a text would be read as an optional char.
                                if constexpr (requires { typename Member::value_type; } &&
                                              !std::is_same_v<Member, std::string>) {
                                    return FromLuaOpt<typename Member::value_type>(value);
                                } else {
                                    return FromLua<Member>(value);
                                }
                            }();
                            check(converted, context);
                            builder.*member = std::move(converted);
                        });
        };
        const auto none = [](const auto&, ProxyContext&) {};
        // The check takes an optional so that plain and optional strings can share it. The
        // property name is kept as a bare pointer, so it must be a literal or live as long as the
        // table.
        const auto text = [](const char* property, int most) {
            return [property, most](const std::optional<std::string>& value, ProxyContext&) {
                B::ValidateModSet_Text(value, property, most);
            };
        };
        field("Name", &P::Name, text("Name", B::MostNameLength));
        field("Health", &B::Health, none);
        field("IncludeABeforeName", &P::IncludeABeforeName, none);
        field("AttackPower", &P::AttackPower, [](int value, ProxyContext&) { B::ValidateModSet_AttackPower(value); });
        field("DefensePower", &P::DefensePower,
              [](int value, ProxyContext&) { B::ValidateModSet_DefensePower(value); });
        field("AttackPowerPercentage", &P::AttackPowerPercentage,
              [](float value, ProxyContext&) { B::ValidateModSet_AttackPowerPercentage(value); });
        field("DefensePowerPercentage", &P::DefensePowerPercentage,
              [](float value, ProxyContext&) { B::ValidateModSet_DefensePowerPercentage(value); });
        field("CombatOrder", &P::CombatOrder, none);
        field("DamageToKill", &P::DamageToKill,
              [](int value, ProxyContext&) { B::ValidateModSet_DamageToKill(value); });
        field("DamageAbsorbedWhenAttacked", &P::DamageAbsorbedWhenAttacked,
              [](int value, ProxyContext&) { B::ValidateModSet_DamageAbsorbedWhenAttacked(value); });
        field("CanBeGiftedWithGiftCard", &P::CanBeGiftedWithGiftCard, none);
        field("CanBeTransferredToTeammate", &P::CanBeTransferredToTeammate, none);
        field("CanBeAirliftedToSelf", &P::CanBeAirliftedToSelf, none);
        field("CanBeAirliftedToTeammate", &P::CanBeAirliftedToTeammate, none);
        field("IsVisibleToAllPlayers", &P::IsVisibleToAllPlayers, none);
        field("TextOverHeadOpt", &P::TextOverHeadOpt, text("TextOverHeadOpt", B::MostNameLength));
        field("ImageFilename", &P::ImageFilename, text("ImageFilename", B::MostNameLength));
        field("ModData", &P::ModData, text("ModData", B::MostModDataLength));
        // This check alone uses the context, because it needs the game to judge the owner.
        field("OwnerID", &B::OwnerID,
              [](PlayerIDType value, ProxyContext& context) { B::ValidateModSet_OwnerID(GameOf(context), value); });
        return std::move(built).Function("Build", [](B&, ProxyContext& context) {
            LuaScript& script = context.Script;
            // The function holds its own share of the builder, so a script may keep it and call it
            // after dropping the proxy. The script object is held by reference and must outlive
            // the function.
            const std::shared_ptr<B> builder = context.SelfAs<B>();
            return LuaValue(MakeHostFunction<0>([builder, &script] {
                // Looked up when the script calls the function, not when it fetches it. With no
                // mod running, Build gets an empty ID.
                const Mod* running = script.Token().ModExecuting;
                return ModProxyRO(std::shared_ptr<const SpecialUnit>(
                                      builder->Build(running ? std::optional(running->ID) : std::nullopt)),
                                  script);
            }));
        });
    }();
    return keys;
}

}  // namespace

LuaValue ModProxyRO(const std::shared_ptr<const SpecialUnit>& real, LuaScript& script) {
    if (!real) {
        return {};
    }
    // The static cast checks nothing at run time, so a Kind must be paired with the table of its
    // exact class.
    const auto as = [&]<class Unit>(const UnitKeys<Unit>& keys) {
        return keys.RO(std::static_pointer_cast<const Unit>(real), script);
    };
    switch (real->Kind()) {
        case SpecialUnitKind::Commander: return as(CommanderKeys());
        case SpecialUnitKind::Boss1: return as(HealthBossKeys<Boss1>("Boss1", false));
        case SpecialUnitKind::Boss2: return as(StagedBossKeys<Boss2>("Boss2"));
        case SpecialUnitKind::Boss3: return as(StagedBossKeys<Boss3>("Boss3"));
        case SpecialUnitKind::Boss4: return as(HealthBossKeys<Boss4>("Boss4", true));
        case SpecialUnitKind::CustomSpecialUnit: return as(CustomUnitKeys());
    }
    // The switch has no default, so a compiler can warn about a kind without a case; a value
    // outside the list ends up here.
    throw std::logic_error("No handler for base type " + real->ToString());
}

LuaValue ModProxyRW(std::shared_ptr<CustomSpecialUnitBuilder> real, LuaScript& script) {
    return BuilderKeys().RW(std::move(real), script);
}

std::shared_ptr<const SpecialUnit> SpecialUnitFromLua(LuaScript& script, const LuaValue& value) {
    return ProxyObject<SpecialUnit>(script, value);
}

}  // namespace quorvel::mods
