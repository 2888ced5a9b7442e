#pragma once

#include <string>

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/records/fields.hpp"

namespace quorvel {

/// The field that the builds of the tests which stand in for the next release (`QUORVEL_RECORDS_NEXT`) add at the
/// end of a stored record, as a release adds one: new in the next version, with its default in the XML form. It is
/// a copy of one of the record's own texts, written with the record and checked as it is read back, so that a record
/// which such a build wrote and did not read back whole is seen. A record older than the field reads it as its
/// default, the empty text, and is not checked.
template <class IO>
void FieldOfTheNextRelease(IO& io, const char* name, const std::string& copyOf) {
    std::string copy = io.IsReading() ? std::string() : copyOf;
    io(name, copy, Since(Serializer::CurrentVersion + 1), XmlOr(std::string()));
    if (io.IsReading() && !copy.empty() && copy != copyOf) {
        throw FormatError(fmt::format("The record's {} does not read back as it was written", name));
    }
}

}  // namespace quorvel
