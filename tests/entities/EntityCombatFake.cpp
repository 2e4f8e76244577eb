/*
 * Installs a table of combat services that records what entities ask of it, for as long as a
 * CCombatFake lives. The constructor empties the one shared CombatRecord and installs kFake. Each
 * function in kFake appends its argument to one of the record's lists, or answers the record's
 * ragdoll slot or frame rate. The destructor reinstalls kGameEntityCombatServices.
 */
#include "tests/entities/EntityCombatFake.h"

#include <algorithm>

namespace
{
    CombatRecord g_Record;

    void Cue(const char* name) { g_Record.m_Cues.push_back(name); }
    void Cue3D(const char* name, const D3DXVECTOR3&) { g_Record.m_Cues.push_back(name); }
    void HUD(const char* text, double, float, int32_t) { g_Record.m_HUDMessages.push_back(text); }
    void Popup(const char* text, int32_t, double, int32_t) { g_Record.m_Popups.push_back(text); }
    void Help(int32_t, double) {}
    void Police(int32_t report, const D3DXVECTOR3&, int32_t) { g_Record.m_PoliceReports.push_back(report); }
    void Chatter(int32_t) {}
    void Kill(int32_t) {}
    void Death() {}
    void XP(int32_t award) { g_Record.m_Awards.push_back(award); }
    int32_t Ragdoll(CBaseEntity*, int32_t, float, float, bool, const D3DXVECTOR3&) { return g_Record.m_Ragdoll; }
    void RemoveRagdoll(int32_t) {}
    int32_t Occupant(int32_t) { return -1; }
    float FrameRate() { return g_Record.m_FrameRate; }
    void DeathView() {}
    bool Hidden() { return false; }
    void Screen(const char* countdown, const char*, bool) { g_Record.m_Countdown = countdown; }

    // The table is filled by position, so the pointers must keep the order of the fields of
    // EntityCombatServices.
    const EntityCombatServices kFake = { &Cue, &Cue3D, &HUD, &Popup, &Help, &Police, &Chatter, &Kill, &Death, &XP,
                                         &Ragdoll, &RemoveRagdoll, &Occupant, &FrameRate, &DeathView, &Hidden,
                                         &Screen };
}

bool CombatRecord::Heard(const std::string& cue) const
{
    // Searches every cue recorded so far, 2D and 3D alike; a cue heard several times still answers
    // true.
    return std::find(m_Cues.begin(), m_Cues.end(), cue) != m_Cues.end();
}

CCombatFake::CCombatFake()
{
    // The record is reset before the table is installed, so each test starts with empty lists,
    // ragdoll 3 and frame rate 60.
    g_Record = CombatRecord{};
    g_EntityCombatServices = kFake;
}

CCombatFake::~CCombatFake()
{
    g_EntityCombatServices = kGameEntityCombatServices;
}

CombatRecord& CCombatFake::Record()
{
    return g_Record;
}
