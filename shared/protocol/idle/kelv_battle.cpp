/*
 * Computes the pace of a battle and converts progress updates to and from compressed JSON.
 * Serialize and Deserialize must agree on the short member names and on which of them may be
 * missing.
 */
#include "shared/protocol/idle/kelv_battle.hpp"

#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel {

// The game length must not be zero, as its square is a divisor. With 10 minutes of play for 1
// simulated day, growth is (86400 - 60) / 600², about 0.24; after 300 seconds the target age is
// about 21645, and a session aged 20000 lags by about 1645.
double KelvBattle::TickSpeed(double totalSecondsElapsed, double sessionAgeWithoutTimeWarps) const {
    // A parabola from one game minute at the start to the whole simulated length at the end.
    constexpr double kAgeAtStart = 60;
    const double gameLength = DesiredGameLength().TotalSeconds();
    const double growth = (DesiredSimLength().TotalSeconds() - kAgeAtStart) / (gameLength * gameLength);
    return growth * totalSecondsElapsed * totalSecondsElapsed + kAgeAtStart - sessionAgeWithoutTimeWarps;
}

Bytes KelvBattleUpdateContents::Serialize() const {
    using namespace JsonValueUtility;
    JsonValue json = JsonValue::object();
    SetNumber(json, "a", ArmiesPerSecond);
    SetString(json, "t", SharedUtility::JoinToStrings(TerritoriesOwned, ","));
    SetNumber(json, "u", UnconqueredArmies);
    SetStringOpt(json, "atkid", AttackIDOpt);
    // An attacker without an attack id is not sent.
    if (AttackIDOpt && AttackedBy) {
        SetNumber(json, "atkp", AttackedBy->GetValue());
    }
    return CompressionUtility::CompressString(Print(json));
}

KelvBattleUpdateContents KelvBattleUpdateContents::Deserialize(ByteSpan data) {
    using namespace JsonValueUtility;
    // Another player's update: a few bytes may claim to expand to any size.
    const Bytes text = CompressionUtility::DecompressBytes(data, KelvBattleUpdateContents::kLargestText);
    const JsonValue json = AsObjectOrThrow(Parse(AsText(text)));
    KelvBattleUpdateContents update{.ArmiesPerSecond = GetDoubleOrThrow(json, "a"),
                                    .UnconqueredArmies = GetDoubleOrZero(json, "u"),
                                    .AttackIDOpt = GetNullableString(json, "atkid")};
    for (const std::string& id : Split(GetStringOrThrow(json, "t"), ",")) {
        // A player without territories sends an empty text, and an empty piece must not reach
        // ParseInt.
        if (!id.empty()) {
            update.TerritoriesOwned.emplace(SharedUtility::ParseInt(id));
        }
    }
    if (FindMember(json, "atkp")) {
        update.AttackedBy = PlayerIDType(GetIntOrThrow(json, "atkp"));
    }
    return update;
}

}  // namespace quorvel
