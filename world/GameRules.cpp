/*
 * Runs the offline rounds and Gang War territories, driven once a frame by UpdateGameRules. Each
 * call zeroes g_RoundUnits, refreshes territory owners in Gang War, and recounts the living humans
 * of each side. Only while not connected does it go on to judge the round. The mode's decider
 * calls EndGame, which marks the round over and stamps g_RoundEndTime. Later frames wait out the
 * delay from that stamp and then call StartNextRound, which repopulates the city and restarts the
 * round clock. Territory ownership lives in CityBlockTeamIds and is read and written only through
 * GetTerritoryOwner and SetTerritoryOwner.
 */
#include "world/GameRules.h"

#include "city/CityLots.h"
#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/GeometryHelpers.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityTable.h"
#include "platform/system/Random.h"
#include "render/Camera.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/WorldRulesServices.h"

#include <cmath>
#include <cstdio>
#include <vector>

int32_t         g_CurrentGameplayMode;
uint8_t         g_GameOverFlag;
int32_t         g_StartingScore = kDefaultStartingScore;
int32_t         g_TeamScores[2] = { kDefaultStartingScore, kDefaultStartingScore };
int32_t         g_TeamLosses[2];
int32_t         g_LocalTeam = -1;
double          g_RoundStartTime;
double          g_RoundEndTime;
int32_t         g_GetawayVan = -1;
int32_t         g_GangHeadquarters[kGangTeams] = { -1, -1, -1 };
double          g_LastTerritoryUpdate;
uint8_t         g_bWorldStarted;
RoundUnitCounts g_RoundUnits;
char            g_OutcomeText[kOutcomeTextLength];

namespace
{
    bool InRange(int32_t value, int32_t first, int32_t last)
    {
        return value >= first && value <= last;
    }

    bool IsLivingHuman(CBaseEntity* entity)
    {
        return entity && entity->GetPhysicsType() == kPhysicsHuman && entity->m_State != kStateDead;
    }

    // Distance is measured in the x/z plane only, and the edge itself is outside: with the reach
    // of 40, offsets dx = 30 and dz = 30 give 1800, which is not below 1600, so that gangster is
    // not at the van.
    bool IsAtGetawayVan(const CBaseEntity& gangster)
    {
        if (g_CurrentGameplayMode != kGameModeBankHeist || g_GetawayVan < 0 || g_GetawayVan >= kMaxEntities)
            return false;
        const CBaseEntity* van = g_pEntities[g_GetawayVan];
        if (!van)
            return false;
        const float dx = gangster.m_vPosition.x - van->m_vPosition.x;
        const float dz = gangster.m_vPosition.z - van->m_vPosition.z;
        return dx * dx + dz * dz < kGetawayVanReach * kGetawayVanReach;
    }

    // Bikers count only on team 1; vigilantes, cops and gangsters count only on team 0. The same
    // type on the other team adds nothing.
    void CountUnit(CBaseEntity& unit)
    {
        const int32_t type = unit.m_Type;
        if (unit.m_Team == 1 && type == ROUND_TYPE_BIKER)
            ++g_RoundUnits.m_Bikers;
        if (unit.m_Team != 0)
            return;
        if (type == ROUND_TYPE_VIGILANTE)
            ++g_RoundUnits.m_Vigilantes;
        if (InRange(type, ROUND_TYPE_COP_FIRST, ROUND_TYPE_COP_LAST))
            ++g_RoundUnits.m_Cops;
        if (InRange(type, ROUND_TYPE_GANGSTER_FIRST, ROUND_TYPE_GANGSTER_LAST))
        {
            ++g_RoundUnits.m_Gangsters;
            if (IsAtGetawayVan(unit))
                ++g_RoundUnits.m_GangstersAtVan;
        }
    }

    void CountUnits()
    {
        for (CBaseEntity* entity : g_pEntities)
            if (IsLivingHuman(entity))
                CountUnit(*entity);
    }

    // Bikers are checked first, so a frame in which the last biker and the vigilante both die
    // counts as a win.
    void DecideVigilante()
    {
        if (g_RoundUnits.m_Bikers <= 0)
        {
            EndGame("Vigilante Cleans up Streets!");
            g_WorldRulesServices.m_pfnCountOfflineGame(kGameModeVigilante, true);
        }
        else if (g_RoundUnits.m_Vigilantes <= 0)
        {
            EndGame("Local Vigilante Killed!");
            g_WorldRulesServices.m_pfnCountOfflineGame(kGameModeVigilante, false);
        }
    }

    // The clock comes first: a heist past its time is foiled even when the
    // last gangster reaches the van in that frame.
    void DecideBankHeist(double now)
    {
        if (now > g_RoundStartTime + kBankHeistTimeMs)
        {
            EndGame("Bank Heist Foiled!");
            g_WorldRulesServices.m_pfnCountOfflineGame(kGameModeBankHeist, false);
            return;
        }
        // This and the next test cannot both fire, because the win needs at least one gangster.
        if (g_RoundUnits.m_Gangsters <= 0)
        {
            EndGame("Bank Robbers Killed!");
            g_WorldRulesServices.m_pfnCountOfflineGame(kGameModeBankHeist, false);
        }
        // Every living gangster must be at the van. For example, 3 of 4 at the van is not yet a
        // win.
        if (g_RoundUnits.m_Gangsters > 0 && g_RoundUnits.m_GangstersAtVan == g_RoundUnits.m_Gangsters)
        {
            EndGame("Gangsters Heist Bank!");
            g_WorldRulesServices.m_pfnCountOfflineGame(kGameModeBankHeist, true);
        }
    }

    // The outline in the form the polygon test reads.
    std::vector<D3DXVECTOR2> OutlineOf(const CityLot& lot)
    {
        std::vector<D3DXVECTOR2> points;
        points.reserve(lot.points.size());
        for (const CityPoint& point : lot.points)
            points.emplace_back(point.x, point.z);
        return points;
    }

    bool Holds(const std::vector<D3DXVECTOR2>& outline, const CBaseEntity& entity)
    {
        return IsPointInPolygon(static_cast<int>(outline.size()), outline.data(), entity.m_vPosition.x,
                                entity.m_vPosition.z);
    }

    bool IsTerritory(int32_t lot)
    {
        return lot != LargestLotIndex && g_CityLots[lot].kind != kCityLotKindPark;
    }

    // A lot where no team-0..2 human stands keeps its previous owner. With one team present, that
    // team owns the lot. With two or more, the lot is contested. The entity's state is not
    // checked, so dead humans still count here. Headquarters are applied last and override both
    // cases. If several headquarters fall in one lot, the highest team index wins.
    void UpdateTerritory(int32_t lot)
    {
        const std::vector<D3DXVECTOR2> outline = OutlineOf(g_CityLots[lot]);
        bool present[kGangTeams] = {};
        int32_t teams = 0;
        for (CBaseEntity* entity : g_pEntities)
        {
            if (!entity || entity->GetPhysicsType() != kPhysicsHuman || entity->m_Team >= kGangTeams ||
                !Holds(outline, *entity))
                continue;
            if (!present[entity->m_Team])
                ++teams;
            present[entity->m_Team] = true;
            SetTerritoryOwner(lot, entity->m_Team);
        }
        // The loop has already written the last team seen, so this overrides it once a second team
        // was found.
        if (teams > 1)
            SetTerritoryOwner(lot, kNoOwner);
        for (int32_t team = 0; team < kGangTeams; ++team)
        {
            const int32_t slot = g_GangHeadquarters[team];
            const CBaseEntity* hq = slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
            if (hq && Holds(outline, *hq))
                SetTerritoryOwner(lot, static_cast<uint8_t>(team));
        }
    }

    void RebuildStrategyCamera()
    {
        g_GlobalCamera = CCamera();
        g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        g_Engine.m_vViewAngles = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}

void UpdateGameRules()
{
    // Counts are rebuilt from zero each frame, so a unit that died since the last frame simply
    // drops out.
    g_RoundUnits = RoundUnitCounts{};
    if (g_CurrentGameplayMode == kGameModeGangWar)
        UpdateGangTerritories();
    CountUnits();
    // While connected, the counts and territories above are still kept for the HUD, but ending and
    // starting rounds is left to the server.
    if (g_WorldRulesServices.m_pfnIsConnected())
        return;
    const double now = GetTimerTime();
    // The round over flag comes before the world started flag, so a finished round moves on to the
    // next after 20000 ms even if the world was reset in between.
    if (g_Engine.m_RoundOver)
    {
        if (now - g_RoundEndTime > kNextRoundDelayMs)
            StartNextRound();
        return;
    }
    if (!g_bWorldStarted)
        return;
    // Modes other than Vigilante and Bank Heist have no decider, so their rounds never end here.
    if (g_CurrentGameplayMode == kGameModeVigilante)
        DecideVigilante();
    else if (g_CurrentGameplayMode == kGameModeBankHeist)
        DecideBankHeist(now);
}

void EndGame(const char* text)
{
    g_Console.Printf("*****END OF GAME*****");
    g_Console.Printf("%s", text);
    // The console gets the full text, while the HUD copy is cut to 255 characters plus the
    // terminator.
    snprintf(g_OutcomeText, sizeof(g_OutcomeText), "%s", text);
    g_GameOverFlag = 1;
    g_Engine.m_GUI.CloseAllWindows();
    g_Engine.m_RoundOver = true;
    g_RoundEndTime = GetTimerTime();
    // Dropping the controlled entity also lets the double-click switch in the world update run
    // again.
    g_pControlledEntity = nullptr;
}

void StartNextRound()
{
    g_Console.Printf("***** STARTING THE NEXT ROUND *****");
    g_WorldRulesServices.m_pfnStopMusic();
    g_WorldRulesServices.m_pfnRepopulateWorld();
    g_Engine.m_RoundOver = false;
    g_GameOverFlag = 1;
    g_LocalTeam = -1;
    RebuildStrategyCamera();
    g_WorldRulesServices.m_pfnStopMusic();
    // Track 0 plays when any GUI window is open; otherwise a random track from 0 to 8 is picked.
    g_WorldRulesServices.m_pfnPlayMusicTrack(g_Engine.m_GUI.openCount > 0 ? 0 : sys::rand() % kMusicTracks);
    for (int team = 0; team < 2; ++team)
    {
        g_TeamScores[team] = g_StartingScore;
        g_TeamLosses[team] = 0;
    }
    // The heist timer in DecideBankHeist counts from this stamp.
    g_RoundStartTime = GetTimerTime();
}

void UpdateGangTerritories()
{
    const double now = GetTimerTime();
    // Refreshes at most once every 250 ms. The stamp moves only when a refresh runs, so a world
    // that has not started is retried on the next call.
    if (now - g_LastTerritoryUpdate <= kTerritoryUpdateMs || !g_bWorldStarted)
        return;
    g_LastTerritoryUpdate = now;
    const int32_t lots = static_cast<int32_t>(g_CityLots.size());
    for (int32_t lot = 0; lot < lots; ++lot)
        if (IsTerritory(lot))
            UpdateTerritory(lot);
}

// Unowned lots belong to no team: the local team -1 (no team yet) owns
// nothing, whatever its byte would read.
double GetTerritoryPercentOwned()
{
    double total = 0.0;
    double owned = 0.0;
    const int32_t lots = static_cast<int32_t>(g_CityLots.size());
    for (int32_t lot = 0; lot < lots; ++lot)
    {
        if (!IsTerritory(lot))
            continue;
        total += g_CityLots[lot].area;
        const uint8_t owner = GetTerritoryOwner(lot);
        if (owner != kNoOwner && static_cast<int32_t>(owner) == g_LocalTeam)
            owned += g_CityLots[lot].area;
    }
    // Keeps the division away from zero when there is no territory. For example, territory areas
    // of 300 and 100 with the 100 lot owned give 100 / 400 * 100 = 25.
    if (total <= 1.0)
        total = 1.0;
    return owned / total * 100.0;
}

uint8_t GetTerritoryOwner(int32_t lot)
{
    if (!IsCityBlockTeamIndex(lot))
        return kNoOwner;
    return CityBlockTeamIds[lot];
}

// A team of 3 or more is stored as unowned rather than rejected, so passing kNoOwner clears the
// lot.
void SetTerritoryOwner(int32_t lot, uint8_t team)
{
    if (!IsCityBlockTeamIndex(lot))
        return;
    CityBlockTeamIds[lot] = team < kGangTeams ? team : kNoOwner;
}

// The half sizes are 30 along x and 130 along z. A point 30 from the base point in x is inside,
// and one 30.1 away is outside.
int32_t GetBaseZoneAtPoint(D3DXVECTOR3 point)
{
    for (int32_t base = 0; base < 2; ++base)
    {
        const D3DXVECTOR3& centre = g_TeamSpawnSquares[base].m_vPoint;
        // An unset base is recognised by its x coordinate alone.
        if (centre.x == kSpawnPointUnset)
            continue;
        if (std::fabs(point.x - centre.x) <= kBaseZoneWidth / 2.0f &&
            std::fabs(point.z - centre.z) <= kBaseZoneDepth / 2.0f)
            return base;
    }
    return -1;
}
