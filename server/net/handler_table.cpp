#include "server/net/handler_table.hpp"

#include <exception>
#include <optional>

#include "server/net/server_core.hpp"
#include "server/store/record_versions.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/message_frame.hpp"

namespace quorvel::server {

bool HandlerTable::IsOneWay(MessageType type) const {
    const auto row = _rows.find(type);
    return row != _rows.end() && row->second.Of == Kind::OneWay;
}

bool HandlerTable::Writes(MessageType type) const {
    const auto row = _rows.find(type);
    return row != _rows.end() && (row->second.Of == Kind::Writes || row->second.Of == Kind::OneWay);
}

std::optional<Auth> HandlerTable::LoginOfWrite(ByteSpan frame) const {
    try {
        OpenedFrame opened(frame);
        if (!_signsInToWrite.contains(opened.Header.Type)) {
            return std::nullopt;
        }
        // The arguments follow the extras that every message carries.
        MessageExtrasUp extras;
        opened.Reader.Bare(extras);
        return opened.Reader.Read<Auth>();
    } catch (const std::exception&) {
        // The write itself tells the sender what is wrong with it.
        return std::nullopt;
    }
}

void HandlerTable::AddRow(MessageType type, Row row) {
    Assert::Fatal(_rows.emplace(type, std::move(row)).second, "{} has two handlers", ToString(type));
}

void HandlerTable::BlameTheStore() {
    try {
        throw;
    } catch (const EndOfDataException& error) {
        throw StoredDataFault(SharedUtility::FormatException(error));
    } catch (const FormatError& error) {
        throw StoredDataFault(SharedUtility::FormatException(error));
    } catch (const ProtocolException& error) {
        throw StoredDataFault(SharedUtility::FormatException(error));
    }
}

void HandlerTable::MarkOftenKept(MessageType type) {
    const auto row = _rows.find(type);
    Assert::Fatal(row != _rows.end() && row->second.Of == Kind::Reads, "{} is no read to answer from what is kept",
                  ToString(type));
    _oftenKept.insert(type);
}

void HandlerTable::Handle(Call& call, BinaryIO& arguments, BinaryIO& reply) const {
    const auto row = _rows.find(call.Message.Header.Type);
    if (row == _rows.end()) {
        throw ServerException(ErrorTypes::ServerError,
                              fmt::format("{} is not handled by this server", ToString(call.Message.Header.Type)));
    }
    if (!call.WorkingAhead && !call.Paid->Request) {
        call.Server.Limits.Admit(call);
        call.Paid->Request = true;
    }
    row->second.Run(call, arguments, reply);
}

void HandlerTable::AdmitWrite(Call& call, std::optional<PlayerIDType> player) {
    if (call.WorkingAhead || call.Paid->Write) {
        // Spent at its commit, or at an earlier try of it.
        return;
    }
    call.Server.Limits.AdmitWrite(call, player);
    call.Paid->Write = true;
}

void HandlerTable::RunInTransaction(Call& call, bool writing, BinaryIO* reply,
                                    const std::function<void(Transaction&)>& work) {
    if (writing && !call.WorkingAhead) {
        // A write that is tried again leaves only what its last try has to follow it, and answers with what that
        // try made: an account, a token or a game that an undone try made was never kept.
        const auto before = static_cast<std::ptrdiff_t>(call.AfterCommit.size());
        const auto endsBefore = static_cast<std::ptrdiff_t>(call.RightsEnd.size());
        const std::optional<BinaryIO> unanswered = reply ? std::optional<BinaryIO>(*reply) : std::nullopt;
        call.Server.Db.Write([&](Transaction& db) {
            call.AfterCommit.erase(call.AfterCommit.begin() + before, call.AfterCommit.end());
            call.RightsEnd.erase(call.RightsEnd.begin() + endsBefore, call.RightsEnd.end());
            if (reply) {
                *reply = *unanswered;
            }
            work(db);
        });
    } else {
        const auto read = [&](Transaction& db) {
            try {
                work(db);
            } catch (const EndOfWorkAhead&) {
                if (!call.WorkingAhead) {
                    throw;
                }
                call.EndedAhead = true;
                return;
            }
            if (call.AtReadsEnd) {
                call.AtReadsEnd();
            }
        };
        if (call.KeptOnly) {
            call.Server.Db.ReadKept(read);
        } else {
            call.Server.Db.Read(read);
        }
    }
}

}  // namespace quorvel::server
