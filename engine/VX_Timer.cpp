/*
 * Keeps every live VX_Timer in one singly linked list, newest at the head. The constructor pushes
 * a link, the destructor unlinks and frees it, and the pause and resume functions walk the list.
 */
#include "engine/VX_Timer.h"
#include "platform/system/Assert.h"

#include <cstddef>

namespace
{
    TimerLink* g_pTimerList = nullptr;
}

VX_Timer::VX_Timer()
{
    g_pTimerList = new TimerLink{ this, g_pTimerList };
}

VX_Timer::~VX_Timer()
{
    TimerLink* pLink = g_pTimerList;
    TimerLink* pPrevious = nullptr;
    // Finds this timer's link and the one before it. Unlinking the head moves g_pTimerList instead
    // of a predecessor's pNext.
    while (pLink && pLink->pTimer != this)
    {
        pPrevious = pLink;
        pLink = pLink->pNext;
    }
    SK_ASSERT(pLink != NULL, "VX_Timer");
    if (pPrevious)
        pPrevious->pNext = pLink->pNext;
    else
        g_pTimerList = pLink->pNext;
    delete pLink;
}

void PauseAllTimers()
{
    for (TimerLink* pLink = g_pTimerList; pLink; pLink = pLink->pNext)
        pLink->pTimer->Pause();
}

void ResumeAllTimers()
{
    for (TimerLink* pLink = g_pTimerList; pLink; pLink = pLink->pNext)
        pLink->pTimer->Resume();
}

const TimerLink* GetTimerListHead()
{
    return g_pTimerList;
}
