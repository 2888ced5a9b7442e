#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

#include "server/accounts/login_check.hpp"
#include "server/net/call.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

// One handler per request declaration, typed by it: the handler takes the request's arguments, with the signed-in
// `Caller&` in place of a leading login record, and returns the request's result.
//
//     table.On(Message::ChangeEmailAsync, [](Caller& who, std::string email) { Accounts(who).ChangeEmail(email); });

namespace quorvel::server {

template <class... Values>
inline constexpr bool kLeadsWithLogin = false;
template <class First, class... Rest>
inline constexpr bool kLeadsWithLogin<First, Rest...> = std::is_same_v<First, Auth>;

class HandlerTable {
public:
    /// A handler that may change state. It runs in one write transaction, which commits before the reply is sent.
    template <class Result, class... Args, class F>
    void On(const Request<Result(Args...)>& request, F handler) {
        Add<Result, Args...>(request.Type, Kind::Writes, [handler](Call& call, auto& arguments, BinaryIO& reply) {
            RunInTransaction(call, true, &reply,
                             [&](Transaction& db) { Answer<Result>(call, db, handler, arguments, reply, true); });
        });
        if constexpr (kLeadsWithLogin<Args...>) {
            _signsInToWrite.insert(request.Type);
        }
    }

    /// The same for a handler that may play a turn, which takes far longer than other writes: the store's writer
    /// commits the other writes first (`Store::Weight::PlaysTurn`).
    template <class Result, class... Args, class F>
    void OnPlayingTurn(const Request<Result(Args...)>& request, F handler) {
        On(request, std::move(handler));
        _playsTurns.insert(request.Type);
    }

    /// A handler that only reads, beside the others.
    template <class Result, class... Args, class F>
    void OnRead(const Request<Result(Args...)>& request, F handler) {
        Add<Result, Args...>(request.Type, Kind::Reads, [handler](Call& call, auto& arguments, BinaryIO& reply) {
            RunInTransaction(call, false, &reply,
                             [&](Transaction& db) { Answer<Result>(call, db, handler, arguments, reply, false); });
        });
    }

    /// A handler of a request whose login record may be absent. It gets a `Visitor` in place of the record, signed
    /// in when the record came and was checked as every login is, and runs in one write transaction as `On` does.
    template <class Result, class... Args, class F>
    void OnWithOptionalLogin(const Request<Result(Args...)>& request, F handler) {
        AddWithOptionalLogin(request, Kind::Writes, std::move(handler));
    }

    /// The same for a handler that only reads.
    template <class Result, class... Args, class F>
    void OnReadWithOptionalLogin(const Request<Result(Args...)>& request, F handler) {
        AddWithOptionalLogin(request, Kind::Reads, std::move(handler));
    }

    /// A handler that opens its own transactions, for work that must not hold one, such as hashing a password. It
    /// gets the `Call` and every argument, the login record included, and checks that record itself.
    template <class Result, class... Args, class F>
    void OnOwn(const Request<Result(Args...)>& request, F handler) {
        Add<Result, Args...>(request.Type, Kind::Own, [handler](Call& call, auto& arguments, BinaryIO& reply) {
            if constexpr (std::is_void_v<Result>) {
                std::apply([&](auto&... values) { handler(call, values...); }, arguments);
                Request<Result(Args...)>::WriteResult(reply);
            } else {
                const Result result = std::apply([&](auto&... values) { return handler(call, values...); }, arguments);
                Request<Result(Args...)>::WriteResult(reply, result);
            }
        });
    }

    /// The same for a handler that hashes a password. Such messages wait for a few threads of their own, so that a
    /// crowd of them never holds up the others.
    template <class Result, class... Args, class F>
    void OnHashing(const Request<Result(Args...)>& request, F handler) {
        OnOwn(request, std::move(handler));
        _slow.insert(request.Type);
    }

    /// The same for a handler that hashes a password only on some paths, such as signing in with a password rather
    /// than a token. A socket's message is first answered on the workers, and only one that reaches a hash
    /// (`Call::BeforeHashing`) is answered again on the hashers, so the handler must change nothing before it hashes.
    template <class Result, class... Args, class F>
    void OnSometimesHashing(const Request<Result(Args...)>& request, F handler) {
        OnHashing(request, std::move(handler));
        _sometimesSlow.insert(request.Type);
    }

    /// A message that gets no answer, not even an error.
    template <class... Args, class F>
    void On(const OneWayRequest<void(Args...)>& request, F handler) {
        Add<void, Args...>(request.Type, Kind::OneWay, [handler](Call& call, auto& arguments, BinaryIO&) {
            RunInTransaction(call, true, nullptr, [&](Transaction& db) { Invoke(call, db, handler, arguments, true); });
        });
        if constexpr (kLeadsWithLogin<Args...>) {
            _signsInToWrite.insert(request.Type);
        }
    }

    /// Marks a read whose answer, and its extras, the process keeps most of the time (`KeptReads`): a socket tries it
    /// first on its own thread, on no connection of the store (`Store::ReadKept`), and hands it to the workers only
    /// when it needs a statement. Such a read must spend nothing of its sender's budgets.
    template <class Result, class... Args>
    void OftenKept(const Request<Result(Args...)>& request) {
        MarkOftenKept(request.Type);
    }

    bool Handles(MessageType type) const { return _rows.contains(type); }
    bool IsOftenKept(MessageType type) const { return _oftenKept.contains(type); }
    bool IsOneWay(MessageType type) const;
    /// Whether the message's handler runs in a write transaction that the table opens for it, so that it can be
    /// answered inside a commit of the store's writer.
    bool Writes(MessageType type) const;
    bool IsSlow(MessageType type) const { return _slow.contains(type); }
    /// Whether the message's write may play a turn (`OnPlayingTurn`).
    bool PlaysTurn(MessageType type) const { return _playsTurns.contains(type); }
    /// The login record that a write leads with, which signs its player in with the whole account, read from the
    /// frame before the write runs; nothing for any other message, or a frame that does not read.
    std::optional<Auth> LoginOfWrite(ByteSpan frame) const;
    /// Whether a slow message may be tried first without hashing (`OnSometimesHashing`).
    bool HashesSometimes(MessageType type) const { return _sometimesSlow.contains(type); }

    /// Reads the arguments and writes the status and the result after the reply's header. Throws a
    /// `ServerException(ServerError)` for a message that has no handler, and `(DenialOfService)` for one over the
    /// rate limits (`RateLimiter::Admit`).
    void Handle(Call& call, BinaryIO& arguments, BinaryIO& reply) const;

private:
    /// How a row meets the database.
    enum class Kind { Writes, Reads, Own, OneWay };
    /// Whether a leading login record must sign a player in.
    enum class Login { Required, Optional };

    struct Row {
        Kind Of = Kind::Reads;
        std::function<void(Call&, BinaryIO& arguments, BinaryIO& reply)> Run;
    };

    template <class Result, class... Args, class Run>
    void Add(MessageType type, Kind kind, Run run) {
        AddRow(type, Row{kind, [run](Call& call, BinaryIO& reader, BinaryIO& reply) {
                             auto arguments = requests::Declaration<Args...>::ReadArguments(reader);
                             try {
                                 run(call, arguments, reply);
                             } catch (...) {
                                 BlameTheStore();
                             }
                         }});
    }

    void AddRow(MessageType type, Row row);
    /// Rethrows the exception being handled, a failure to read bytes as a `StoredDataFault`: once the request's
    /// arguments are read, whatever bytes fail to read are what the server stored, and the fault is its own.
    [[noreturn]] static void BlameTheStore();
    void MarkOftenKept(MessageType type);

    template <class Result, class... Args, class F>
    void AddWithOptionalLogin(const Request<Result(Args...)>& request, Kind kind, F handler) {
        static_assert(kLeadsWithLogin<Args...>, "The request carries no login record");
        Add<Result, Args...>(request.Type, kind, [handler, kind](Call& call, auto& arguments, BinaryIO& reply) {
            RunInTransaction(call, kind == Kind::Writes, &reply, [&](Transaction& db) {
                Answer<Result, Login::Optional>(call, db, handler, arguments, reply, kind == Kind::Writes);
            });
        });
    }

    /// Runs `work`, which writes the answer into `reply`, in a read or in a write. A write whose commit is tried again
    /// runs it again whole, so the answer holds only what its last try wrote, which is what the commit kept.
    static void RunInTransaction(Call& call, bool writing, BinaryIO* reply,
                                 const std::function<void(Transaction&)>& work);
    /// Spends what a write costs of its sender's budgets (`RateLimiter::AdmitWrite`), or refuses it.
    static void AdmitWrite(Call& call, std::optional<PlayerIDType> player);

    /// Calls the handler with the caller in place of a leading login record. A write is first admitted by the rate
    /// limits, under its player once the login is checked.
    template <Login Signing = Login::Required, class F, class... Values>
    static decltype(auto) Invoke(Call& call, Transaction& db, F& handler, std::tuple<Values...>& arguments,
                                 bool writes) {
        if constexpr (kLeadsWithLogin<Values...> && Signing == Login::Optional) {
            return std::apply(
                [&](const Auth& auth, auto&... rest) {
                    const std::optional<PlayerIDType> id =
                        auth ? std::optional(CheckLogin(call, db, auth).ID) : std::nullopt;
                    if (writes) {
                        AdmitWrite(call, id);
                    }
                    Visitor who{id, call, db};
                    return handler(who, rest...);
                },
                arguments);
        } else if constexpr (kLeadsWithLogin<Values...>) {
            return std::apply(
                [&](const Auth& auth, auto&... rest) {
                    // Worked out ahead of its commit, a write signs in as a read does, from what the process
                    // keeps: nothing there takes the account, and the commit signs in again.
                    SignedIn login = CheckLogin(call, db, auth, writes && !call.WorkingAhead);
                    if (writes) {
                        AdmitWrite(call, login.ID);
                    }
                    Caller who{login.ID, std::move(login.Token), call, db, std::move(login.Account)};
                    return handler(who, rest...);
                },
                arguments);
        } else {
            return std::apply(
                [&](auto&... values) {
                    if (writes) {
                        AdmitWrite(call, std::nullopt);
                    }
                    Guest guest{call, db};
                    return handler(guest, values...);
                },
                arguments);
        }
    }

    template <class Result, Login Signing = Login::Required, class F, class Arguments>
    static void Answer(Call& call, Transaction& db, F& handler, Arguments& arguments, BinaryIO& reply, bool writes) {
        using Returned = std::remove_cvref_t<decltype(Invoke<Signing>(call, db, handler, arguments, writes))>;
        if constexpr (std::is_void_v<Result>) {
            Invoke<Signing>(call, db, handler, arguments, writes);
            reply.Write(kSuccessStatus);
        } else if constexpr (std::is_same_v<Returned, EncodedAnswer>) {
            EncodedAnswer encoded = Invoke<Signing>(call, db, handler, arguments, writes);
            reply.Write(kSuccessStatus);
            call.AnswerTail = std::move(encoded.Encoded);
        } else {
            const Result result = Invoke<Signing>(call, db, handler, arguments, writes);
            reply.Write(kSuccessStatus, result);
        }
    }

    std::map<MessageType, Row> _rows;
    std::set<MessageType> _slow;
    std::set<MessageType> _sometimesSlow;
    std::set<MessageType> _playsTurns;
    std::set<MessageType> _oftenKept;
    std::set<MessageType> _signsInToWrite;
};

}  // namespace quorvel::server
