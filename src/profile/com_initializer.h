// Entering and leaving a single-threaded COM apartment for one scope.
#pragma once

namespace ambrel {

class ComInitializer {
public:
    // CoInitializeEx(NULL, COINIT_APARTMENTTHREADED); throws ComError
    // "Failed to initialize COM library." when the result is negative, and
    // then COM is not entered, so nothing is left to balance.
    ComInitializer();
    // CoUninitialize, also after S_FALSE (COM was already entered).
    ~ComInitializer();

    ComInitializer(const ComInitializer&) = delete;
    ComInitializer& operator=(const ComInitializer&) = delete;
};

}  // namespace ambrel
