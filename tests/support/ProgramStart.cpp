/*
 * Keeps one snapshot in file-local storage. TakeProgramStartSnapshot overwrites it with the
 * journal and the timer state, and timerMs is -1 when no timer exists.
 */
#include "tests/support/ProgramStart.h"
#include "engine/CallJournal.h"
#include "engine/EngineCore.h"

namespace
{
    ProgramStartSnapshot g_Snapshot;
}

const ProgramStartSnapshot& GetProgramStartSnapshot()
{
    return g_Snapshot;
}

void TakeProgramStartSnapshot()
{
    g_Snapshot.journal = GetCallJournal();
    g_Snapshot.timerPresent = g_pEngineCore->m_pTimer != nullptr;
    g_Snapshot.timerMs = g_Snapshot.timerPresent ? g_pEngineCore->m_pTimer->GetTime() : -1.0;
}
