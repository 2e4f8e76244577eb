// The program's answers to what the interactions and the soldier AI ask of
// the world around them (entities/Interactions.h, entities/SoldierAI.h).
// Both tables are constant-initialised, so they hold before any code runs;
// tests replace them and put the game's back.
#include "entities/Interactions.h"
#include "entities/SoldierAI.h"

#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityGrid.h"
#include "terrain/Sky.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "world/GameplayEvents.h"
#include "world/GameplayTexts.h"
#include "world/SavedWorldState.h"
#include "net/Server.h"

namespace
{
    bool PerformEvent(const GameplayInteraction& interaction, int32_t entity)
    {
        return PerformGameplayEvent(&g_Engine, interaction, entity);
    }

    // The interface keeps no headquarters-menu flag yet: no menu is open.
    bool IsHQMenuOpen()
    {
        return false;
    }

    // The interface keeps no time of its last input yet: it was long ago.
    double GetGUILastInputTime()
    {
        return -1.0e9;
    }

    bool IsKeyboardCaptured()
    {
        return activeControl != nullptr || chatInputOpen != 0;
    }

    bool IsPaused()
    {
        return g_Engine.m_Paused;
    }

    bool IsKeyDown(uint8_t keyCode)
    {
        return (g_Engine.m_DirectInput.m_KeyState[keyCode] & 0x80) != 0;
    }

    bool IsPadButtonDown(uint16_t mask)
    {
        return g_Engine.m_DirectInput.IsPadButtonDown(mask);
    }
}

constexpr InteractionServices kGameInteractionServices = {
    &PerformEvent, &IsHQMenuOpen, &GetGUILastInputTime, &IsKeyboardCaptured, &IsPaused, &IsKeyDown,
    &IsPadButtonDown, &ShowGameplayText,
};
constinit InteractionServices g_InteractionServices = kGameInteractionServices;

namespace
{
    int32_t RequestPath(CBaseEntity* soldier, const D3DXVECTOR3& goal)
    {
        return soldier->SetPath(goal, 0, 0);
    }

    bool IsSightClear(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t source, int32_t target)
    {
        return FindNearestEntityOnSegment(from.x, from.y, from.z, to.x, to.y, to.z, source, target);
    }

    // The city keeps no lane map yet: no point lies on a lane.
    bool IsOnRoadLane(float, float)
    {
        return false;
    }

    // The teams' bases are their spawn points of the saved world.
    bool GetTeamBase(int32_t team, D3DXVECTOR3* point)
    {
        if (team < 0 || team > 1 || g_TeamSpawnSquares[team].m_vPoint.x == kSpawnPointUnset)
            return false;
        *point = g_TeamSpawnSquares[team].m_vPoint;
        return true;
    }

    bool IsIndoorOrArenaLevel()
    {
        return g_Sky.m_IsIndoorLevel || g_SavedWorldState.IsIndoorLevel || g_SavedWorldState.IsArenaLevel;
    }

    bool IsDedicatedServer()
    {
        return g_bDedicatedServer != 0;
    }

    void PlayCivilianReaction(int32_t kind, const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.PlayCivilianReaction(kind, &position);
    }

    void PlayPoliceDemand(const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.PlayPoliceDemand(&position);
    }

    void ShowPopupMessage(const char* text, int32_t value, double durationMs, int32_t kind)
    {
        g_EntityCombatServices.m_pfnShowPopupMessage(text, value, durationMs, kind);
    }

    void DispatchPolice(int32_t report, const D3DXVECTOR3& position, int32_t attacker)
    {
        g_EntityCombatServices.m_pfnDispatchPolice(report, position, attacker);
    }
}

constexpr SoldierAIServices kGameSoldierAIServices = {
    &RequestPath, &IsSightClear, &IsOnRoadLane, &GetTeamBase, &IsIndoorOrArenaLevel, &IsDedicatedServer,
    &PlayCivilianReaction, &PlayPoliceDemand, &ShowPopupMessage, &DispatchPolice,
};
constinit SoldierAIServices g_SoldierAIServices = kGameSoldierAIServices;
