// A stretch that no signal may cut in two: an entry held aside under a
// private name and put back or removed, a temporary file put in place.
// While one lives every signal that can wait does (SIGKILL and a crash
// cannot: what they leave, the next command in the folder puts back).
#pragma once
#include <signal.h>

namespace host {

class signals_held {
public:
    signals_held();
    ~signals_held();
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;

private:
    sigset_t old_;
};

}  // namespace host
