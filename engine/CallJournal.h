// engine/CallJournal.h
//
// Parts of the program that are not built yet stand as their real
// declarations with the least body. Each such body records its call here, so
// that tests can check the order in which start-up, the frame and shutdown
// reach them. A body leaves the journal when its owner builds it for real:
// built code never records itself (its tests observe what it does instead).
// Only the most recent calls are kept.
//
// A test that reads the order of built steps against the stubs can watch the
// calls as they are recorded: the observer runs at each call, before the name
// is kept, so it sees what the program had done by the time the stub was
// reached (see tests/support/CallTimeline.h). No observer by default.
// Main thread only.
#pragma once

#include <string>
#include <vector>

void                            RecordCall(const char* name);
const std::vector<std::string>& GetCallJournal();
void                            ClearCallJournal();

using CallJournalObserver = void (*)(const char* name);
void SetCallJournalObserver(CallJournalObserver observer);   // null for none
