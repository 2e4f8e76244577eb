// world/GameRules.h
//
// The rules of the offline rounds. When the game is not connected to a
// server it runs the rounds of its game modes itself: every frame the world
// update counts the living units of each side (UpdateGameRules), decides
// whether the round is won or lost, ends it with an outcome text (EndGame),
// and 20 seconds later repopulates the city for the next round with the
// scores reset. While connected the counts and the territories are still
// kept, but the server decides the rounds.
//
// "Vigilante" ends when no biker is left (won) or the vigilante is dead
// (lost); "Bank Heist" is lost after two minutes or with every gangster
// dead, and won when every living gangster stands at the getaway van; the
// other modes never end here. In "Gang War" the city's lots are territories:
// every 250 ms each lot (but parks and the largest lot) is owned by the one
// team whose units stand in it, contested (255) when several do, and always
// by a gang whose headquarters lies in it. Only the first 1000 lots have an
// owner byte (CityBlockTeamIds); every later lot reads as unowned, and only
// the teams 0 to 2 ever own a lot.
//
// The game mode is chosen by the user interface before a world starts and by
// the server console's "gameplay_mode". Each team has a score that starts at
// the starting score and falls with every kill of one of its members.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// Game modes; 4 and above are custom.
const int kGameModeVigilante = 0;
const int kGameModeBankHeist = 1;
const int kGameModeGangWar = 2;
const int kGameModeOpenCity = 3;

const int32_t kDefaultStartingScore = 1000;
const double  kNextRoundDelayMs = 20000.0;
const double  kBankHeistTimeMs = 120000.0;
const float   kGetawayVanReach = 40.0f;        // ground-plane distance, exclusive
const double  kTerritoryUpdateMs = 250.0;
const uint8_t kNoOwner = 255;
const int     kGangTeams = 3;                  // teams 0..2 hold territories
const int     kMusicTracks = 9;
const int     kOutcomeTextLength = 256;

// Unit types the rounds count (entity description numbers).
enum RoundUnitType : int32_t
{
    ROUND_TYPE_BIKER           = 139,
    ROUND_TYPE_GANGSTER_FIRST  = 149,
    ROUND_TYPE_GANGSTER_LAST   = 158,
    ROUND_TYPE_VIGILANTE       = 159,
    ROUND_TYPE_COP_FIRST       = 160,
    ROUND_TYPE_COP_LAST        = 161,
};

// The living units of the sides, recounted every frame.
struct RoundUnitCounts
{
    int32_t m_Bikers;           // team 1
    int32_t m_Vigilantes;       // team 0
    int32_t m_Cops;             // team 0
    int32_t m_Gangsters;        // team 0
    int32_t m_GangstersAtVan;   // Bank Heist only
};

extern int32_t         g_CurrentGameplayMode;
extern uint8_t         g_GameOverFlag;      // the start-game screen is pending: set when a round ends
extern int32_t         g_StartingScore;     // the campaign's victory score replaces it
extern int32_t         g_TeamScores[2];     // teams 0 and 1
extern int32_t         g_TeamLosses[2];
extern int32_t         g_LocalTeam;         // -1 until the player chooses a team
extern double          g_RoundStartTime;    // ms
extern double          g_RoundEndTime;      // ms
extern int32_t         g_GetawayVan;        // entity slot, -1 none; set when the city is populated
extern int32_t         g_GangHeadquarters[kGangTeams];   // entity slots, -1 not placed
extern double          g_LastTerritoryUpdate;            // ms
extern uint8_t         g_bWorldStarted;     // the running world's city is generated
extern RoundUnitCounts g_RoundUnits;
extern char            g_OutcomeText[kOutcomeTextLength];   // the HUD's message of the last round

// Per frame from the world update.
void UpdateGameRules();

// Ends the round with an outcome text: the console shows "*****END OF
// GAME*****" and the text, the round is over and direct control is dropped.
void EndGame(const char* text);

// Repopulates the world, resets the scores and the player's team and starts
// the clock of the next round.
void StartNextRound();

// Gang War's territory owners, every 250 ms once the world has started.
void UpdateGangTerritories();

// Share of the territory area (0 to 100) that the local team owns.
double GetTerritoryPercentOwned();

// The owner of a lot: 0..2, or 255 for none, contested, or a lot without an
// owner byte. Setting ignores lots without one and teams outside 0..2 (they
// make the lot unowned).
uint8_t GetTerritoryOwner(int32_t lot);
void    SetTerritoryOwner(int32_t lot, uint8_t team);

// The base whose rectangle holds the point (0 or 1), -1 for none. Each base
// rectangle is kBaseZoneWidth along x by kBaseZoneDepth along z around its
// team's base point (g_TeamSpawnSquares), edges included; an unset base
// holds nothing, and base 0 wins where the two overlap. Nothing in the game
// asks yet: its one user, the footstep sound of an early first-person
// controller for the instanced crowd humans, belongs to a facility that no
// part of the game reaches.
const float kBaseZoneWidth = 60.0f;
const float kBaseZoneDepth = 260.0f;
int32_t GetBaseZoneAtPoint(D3DXVECTOR3 point);
