#pragma once

#include <stdexcept>

namespace quorvel {

/// A broken invariant: a fault of the program, which ends in the error report dialog.
class AssertFailedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Bad input or a refused action. The message is a whole sentence that is shown to the player unchanged.
class UserConsumeableException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A failure of the network itself, as opposed to an error that the server reports.
class NetworkException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A call that the object's kind or state does not allow.
class InvalidOperationException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Text or bytes that are not in the form they should have.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quorvel
