#include <charconv>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <time.h>

// Loaded before the C library, this answers the program's questions of the wall clock with the true time plus
// QUORVEL_CLOCK_AHEAD seconds.

namespace {

long SecondsAhead() {
    static const long ahead = [] {
        const char* text = std::getenv("QUORVEL_CLOCK_AHEAD");
        long seconds = 0;
        if (text) {
            std::from_chars(text, text + std::strlen(text), seconds);
        }
        return seconds;
    }();
    return ahead;
}

template <class Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) {
    static const auto real = Real<int (*)(clockid_t, timespec*)>("clock_gettime");
    const int result = real(clock, time);
    if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)) {
        time->tv_sec += SecondsAhead();
    }
    return result;
}
