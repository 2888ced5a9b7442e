#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"

// Login records tell the server who is asking. An "initial" one proves an identity once; after that the client keeps
// a record with the token that the server returned. They are secrets, so none of them can be printed.

namespace quorvel {

struct XmlAttributeOrder;

class BinaryIO;

struct ClearText {
    static constexpr std::uint8_t kToken = 1;

    std::string Email;
    std::string Password;

    void Fields(auto& io) {
        io("Email", Email);
        io("Password", Password);
    }
    bool operator==(const ClearText&) const = default;
};

/// An e-mail address with its password or sign-in token. The encoding has no key and hides nothing.
struct EncodedAuth {
    static constexpr std::uint8_t kToken = 2;

    std::string EncodedEmail;
    std::string EncodedPassword;

    EncodedAuth() = default;
    EncodedAuth(std::string_view email, std::string_view password);
    /// For an account that was made without an e-mail address.
    static EncodedAuth CreateSilent(PlayerIDType playerID, std::string_view authToken);

    static std::string Encode(std::string_view text);
    static std::string Decode(std::string_view encoded);

    void Fields(auto& io) {
        io("EncodedEmail", EncodedEmail);
        io("EncodedPassword", EncodedPassword);
    }
    bool operator==(const EncodedAuth&) const = default;
};

struct SessionAuth {
    static constexpr std::uint8_t kToken = 4;

    std::string Email;

    void Fields(auto& io) { io("Email", Email); }
    bool operator==(const SessionAuth&) const = default;
};

struct FacebookInitialAuth {
    static constexpr std::uint8_t kToken = 5;

    std::string ID;
    std::string AccessToken;
    std::optional<std::string> TokenForBusiness;

    void Fields(auto& io) {
        io("AccessToken", AccessToken);
        io("ID", ID);
        io("TokenForBusiness", TokenForBusiness);
    }
    bool operator==(const FacebookInitialAuth&) const = default;
};

struct FacebookRepeatAuth {
    static constexpr std::uint8_t kToken = 6;

    std::string ID;
    std::string AuthToken;
    std::optional<std::string> TokenForBusiness;

    /// The device keeps it under short names.
    void Fields(auto& io) {
        io("AuthToken", AuthToken, Xml("t"));
        io("ID", ID);
        io("TokenForBusiness", TokenForBusiness, Xml("tb"));
    }
    static const XmlAttributeOrder& XmlOrder();
    bool operator==(const FacebookRepeatAuth&) const = default;
};

struct AppleInitialAuth {
    static constexpr std::uint8_t kToken = 8;

    std::string ID;
    std::string IdentityToken;
    std::string AuthorizationCode;
    std::optional<std::string> EmailOpt;
    std::optional<std::string> FullNameOpt;

    void Fields(auto& io) {
        io("AuthorizationCode", AuthorizationCode);
        io("EmailOpt", EmailOpt);
        io("FullNameOpt", FullNameOpt);
        io("ID", ID);
        io("IdentityToken", IdentityToken);
    }
    bool operator==(const AppleInitialAuth&) const = default;
};

struct AppleRepeatAuth {
    static constexpr std::uint8_t kToken = 9;

    std::string ID;
    std::string AuthToken;

    /// The device keeps it under short names.
    void Fields(auto& io) {
        io("AuthToken", AuthToken, Xml("t"));
        io("ID", ID);
    }
    static const XmlAttributeOrder& XmlOrder();
    bool operator==(const AppleRepeatAuth&) const = default;
};

using AuthBase = std::variant<ClearText, EncodedAuth, SessionAuth, FacebookInitialAuth, FacebookRepeatAuth,
                              AppleInitialAuth, AppleRepeatAuth>;

/// The first argument of a request that acts for a player. It is absent when nobody is signed in.
using Auth = std::optional<AuthBase>;

}  // namespace quorvel
