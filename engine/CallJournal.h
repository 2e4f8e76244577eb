// engine/CallJournal.h
//
// Parts of the program that are not built yet stand as their real
// declarations with the least body. Each such body records its call here, so
// that tests can check the order in which start-up, the frame and shutdown
// reach them. A body leaves the journal when its owner builds it for real.
// Only the most recent calls are kept.
// Main thread only.
#pragma once

#include <string>
#include <vector>

void                            RecordCall(const char* name);
const std::vector<std::string>& GetCallJournal();
void                            ClearCallJournal();
