#pragma once

#include <optional>

#include "shared/viewmodels/facades/files.hpp"

/// What is behind `HttpVM`. Exactly one of the two callbacks runs, later.
namespace quorvel::Downloads {

struct Limits {
    std::optional<int> TimeoutMS;
    std::optional<std::size_t> MaxBytes;
};

void Init();

/// Fetches only http and https addresses, and nothing at all while no server is set.
void GetHttp(StackRef stackOpt, const std::string& url, std::function<void(Bytes)> done,
             HttpVM::Failure connectionFailure, Limits limits = {});
void GetHttpString(StackRef stackOpt, const std::string& url, std::function<void(std::string)> done,
                   HttpVM::Failure connectionFailure);

}  // namespace quorvel::Downloads
