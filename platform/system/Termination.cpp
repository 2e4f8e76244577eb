/*
 * Turns SIGTERM and SIGINT into one atomic flag that the program polls. The handler only stores
 * true, which a signal handler may do because the flag is lock-free, and tests set and clear the
 * same flag directly.
 */
#include "platform/system/Termination.h"

#include <SDL2/SDL_hints.h>

#include <atomic>
#include <csignal>
#include <signal.h>

namespace
{
    std::atomic<bool> g_TerminationRequested{ false };
    static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

    void OnTerminationSignal(int)
    {
        g_TerminationRequested.store(true);
    }
}

void sys::InstallTerminationHandlers()
{
    // Must run before SDL's video starts, so SDL leaves these two signals to the handlers
    // installed here.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool sys::TerminationRequested()
{
    return g_TerminationRequested.load();
}

void sys::RequestTermination()
{
    g_TerminationRequested.store(true);
}

void sys::ClearTerminationRequest()
{
    g_TerminationRequested.store(false);
}
