/*
 * Stores the signed-in player as one enciphered XML document and signs that player in again from
 * it. Save has Raw build the document out of SignIn and the configuration settings, enciphers it
 * and puts it as hex text in the shared bucket; TryLoad goes the other way through StoredDocument,
 * Load and ReadPlayer, which ends in SignIn::DoSignIn. Because nothing is passed in, the session
 * and settings must be up to date before a save. A record that proves old on loading signs the
 * player in at once and is renewed by a timer afterwards.
 */
#include "client/platform/account/sign_in_persistence.hpp"

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::SignInPersistence {
namespace {

constexpr std::string_view kArea = "SignInPersistence";
constexpr int kCurrentVersion = 1;
// Older records still sign the player in; passing this age only brings on a refresh.
constexpr TimeSpan kFreshFor = TimeSpan::FromHours(1);
// Ten seconds.
constexpr int kRefreshDelayMS = 10'000;

// Takes the login by value because the XML form, which serves reading as well, needs an object
// that it may change. The e-mail and token are written decoded, as ReadLogin gives them to a
// constructor that takes plain text; it is Save that enciphers the document as a whole.
void WriteLogin(XmlElement xml, AuthBase auth) {
    if (const auto* encoded = std::get_if<EncodedAuth>(&auth)) {
        xml.SetAttribute("t-e", EncodedAuth::Decode(encoded->EncodedEmail));
        xml.SetAttribute("t", EncodedAuth::Decode(encoded->EncodedPassword));
    } else if (auto* facebook = std::get_if<FacebookRepeatAuth>(&auth)) {
        ListedXml()(SerializeHelper::Writing(xml.AddChild("fb")), *facebook);
    } else if (auto* apple = std::get_if<AppleRepeatAuth>(&auth)) {
        ListedXml()(SerializeHelper::Writing(xml.AddChild("ap")), *apple);
    } else {
        // Only logins that can be presented again are stored. The message gives the position of
        // the kind in the variant, not its contents.
        Assert::Fail("Unexpected auth type {}", auth.index());
    }
}

// Needs a Login that can be made empty and then filled from the attributes.
template <class Login>
Login ReadLoginAs(XmlElement xml) {
    Login login;
    ListedXml()(SerializeHelper::Reading(xml), login);
    return login;
}

// Looks for the kinds in the order token, `fb`, `ap` and takes the first found. The empty result
// makes ReadPlayer refuse the record.
Auth ReadLogin(XmlElement xml) {
    if (const auto token = xml.FindAttribute("t")) {
        // Older records have only the one address.
        return EncodedAuth(xml.Attribute(xml.FindAttribute("t-e") ? "t-e" : "Email"), *token);
    }
    if (const auto facebook = xml.FindChild("fb")) {
        return ReadLoginAs<FacebookRepeatAuth>(*facebook);
    }
    if (const auto apple = xml.FindChild("ap")) {
        return ReadLoginAs<AppleRepeatAuth>(*apple);
    }
    return std::nullopt;
}

void SavePlayer(XmlElement xml) {
    InitParameters& settings = ConfigurationVM::Settings();
    // ReadLogin falls back on this same attribute when there is no `t-e`, so its name matters to
    // the login too.
    SerializeHelper::Writing(xml).NullableAttribute("Email", settings.Email);
    SignIn::CurrentPlayer().DoSerialize(SerializeHelper::Writing(xml.AddChild("player")));
    // Without a login the document is still written, but ReadPlayer will not accept it.
    if (const Auth auth = SignIn::AuthOpt()) {
        WriteLogin(xml, *auth);
    }
    xml.SetAttribute("bl", SharedUtility::JoinToStrings(settings.BlacklistedPlayers, ","));
}

// The player and the login are both read before anything is signed in, so an incomplete record, or
// an exception while reading it, leaves the session and settings as they were.
bool ReadPlayer(XmlElement xml) {
    const auto record = xml.FindChild("player");
    if (!record) {
        Logging::Log(kArea, "No player");
        return false;
    }
    Player player;
    player.DoSerialize(SerializeHelper::Reading(*record));
    Auth auth = ReadLogin(xml);
    if (!auth) {
        Logging::Log(kArea, "Xml has neither t nor fb");
        return false;
    }
    SignIn::DoSignIn(std::move(player), std::move(*auth));

    InitParameters& settings = ConfigurationVM::Settings();
    // Players 12 and 34 are stored as `12,34`. A record without the attribute leaves the present
    // list alone; one that has it replaces the list, hence the clearing first.
    if (const auto blocked = xml.FindAttribute("bl")) {
        settings.BlacklistedPlayers.clear();
        for (const std::string& id : SharedUtility::SplitOnChar(*blocked, ',')) {
            settings.AddToBlackList(PlayerIDType(SharedUtility::ParseOrZero(id)));
        }
    }
    SerializeHelper::Reading(xml).NullableAttribute("Email", settings.Email);
    return true;
}

// Empty means that nothing is stored. Data that cannot be decoded comes out as an exception
// instead, which both callers catch.
std::optional<std::string> StoredDocument() {
    const auto hex = LocalStorageVM::SharedBucket()->Get<std::string>(Key);
    if (!hex) {
        return std::nullopt;
    }
    return ZkEncoding::Decrypt(SharedUtility::HexStringToByteArray(*hex), LocalStorage::Cipher());
}

// Compares the ID inside the document, not just the presence of one, so that UpdateIfSaved cannot
// replace another player's record. The path must match the elements that Raw and SavePlayer
// create.
bool IsStored(PlayerIDType player) {
    try {
        const auto text = StoredDocument();
        return text &&
               XmlDocument::Parse(*text).Root().Child("Player").Child("player").Attribute("ID") == player.ToString();
    } catch (const std::exception& error) {
        Logging::Log(kArea, "The stored record is nobody's: {}", error.what());
        return false;
    }
}

void RefreshStaleRecord() {
    Logging::Log(kArea, "Beginning refresh of saved credentials");
    // Checked again because the player may have signed out while the timer ran.
    if (!SignIn::IsSignedIn()) {
        Logging::Log(kArea, "Skipping refresh since we're not signed in");
        return;
    }
    // The empty stack means no wait dialog. RefreshPlayer ends by calling UpdateIfSaved, which
    // writes the record with a new date.
    SignInUtility::RefreshPlayer({}, [] { Logging::Log(kArea, "Done refreshing player"); });
}

}  // namespace

void Save() {
    if (!SignIn::IsSignedIn()) {
        return;
    }
    const std::string text = Raw();
    // The enciphered bytes become hex, two characters each, so that they can be kept as a string.
    const std::string hex = SharedUtility::ByteArrayToHexString(ZkEncoding::Encrypt(text, LocalStorage::Cipher()));
    LocalStorageVM::SharedBucket()->SetValue(Key, hex, true);
    Logging::Log(kArea, "Saved, str.length={} encrypted.length={}", Utf16Length(text), hex.size());
}

void UpdateIfSaved() {
    if (const auto player = SignIn::PlayerIDOrNull(); player && IsStored(*player)) {
        Save();
    }
}

// Every standard exception ends as `false`, so a damaged record counts as no sign-in and does not
// stop the start. It stays in the bucket until a save or Delete.
bool TryLoad() {
    try {
        if (const auto text = StoredDocument()) {
            return Load(*text);
        }
        Logging::Log(kArea, "TryLoad found no saved sign in data");
    } catch (const std::exception& error) {
        Logging::Log(kArea, "Loading failed with {}", SharedUtility::FormatException(error));
    }
    return false;
}

void Delete() {
    Logging::Log(kArea, "Delete");
    LocalStorageVM::SharedBucket()->DeleteValue(Key);
}

// Does not check that anybody is signed in; Save does so before calling it.
std::string Raw() {
    const XmlDocument document("r");
    document.Root().SetAttribute("ver", std::to_string(kCurrentVersion));
    document.Root().SetAttribute("date", std::to_string(TimeZk::Now().Ticks()));
    SavePlayer(document.Root().AddChild("Player"));
    return document.Root().ToIndentedString();
}

// Throws on text that is not such a document, so a caller other than TryLoad must be ready for
// that.
bool Load(std::string_view text) {
    Logging::Log(kArea, "Restoring {} of data", Utf16Length(text));
    const XmlDocument document = XmlDocument::Parse(text);
    const DateTime saved(SharedUtility::ParseLong(document.Root().Attribute("date")));
    if (!ReadPlayer(document.Root().Child("Player"))) {
        return false;
    }
    const TimeSpan age = TimeZk::Now() - saved;
    Logging::Log(kArea, "Successfully restored player from stored data.  saved={} hoursAgo={}", ToString(saved),
                 age.TotalHours());
    // The size of the age counts, not its sign. A record 40 minutes old is fresh; if the clock was
    // set back and the age comes out as minus 90 minutes, the record is as stale as one 90 minutes
    // old.
    if (age.Abs() > kFreshFor && ConfigurationVM::HasServer()) {
        TimerVM::Delay("SignInPersistenceRefresh-DontPauseTests", kRefreshDelayMS, RefreshStaleRecord);
    }
    return true;
}

}  // namespace quorvel::SignInPersistence
