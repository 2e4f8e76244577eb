// tests/entities/EntityCombatFake.h
//
// A recording stand-in for the combat services (entities/EntityCombatServices.h):
// installed for its lifetime, it notes every cue, message, pop-up, police
// dispatch and award, answers a ragdoll slot and a frame rate the test sets,
// and puts the game's table back when it goes.
#pragma once

#include "entities/EntityCombatServices.h"

#include <string>
#include <vector>

struct CombatRecord
{
    std::vector<std::string> m_Cues;        // 2D and 3D cue names
    std::vector<std::string> m_HUDMessages;
    std::vector<std::string> m_Popups;
    std::vector<int32_t>     m_Awards;
    std::vector<int32_t>     m_PoliceReports;
    int32_t                  m_Ragdoll = 3;
    float                    m_FrameRate = 60.0f;
    std::string              m_Countdown;

    bool Heard(const std::string& cue) const;
};

class CCombatFake
{
public:
    CCombatFake();
    ~CCombatFake();
    CombatRecord& Record();
};
