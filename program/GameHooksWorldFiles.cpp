// The program's answers to what the world files ask of the world around
// them: applying and capturing a saved world (the weather, the level flags,
// the camera, the team spawn squares, the physics world, the water, the
// city markers, the windows), the gameplay events (the client, sounds, the
// interface's messages and menus, the police) and the drawing of the
// gameplay texts on the HUD. Each table is constant-initialised, so it
// holds before any code runs; tests replace a table and put the game's back.
#include "city/CityMarkers.h"
#include "engine/CallJournal.h"
#include "engine/D3DFont.h"
#include "engine/GameEngine.h"
#include "entities/EntityCombatServices.h"
#include "entities/EntityTable.h"
#include "net/Client.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "terrain/Sky.h"
#include "terrain/TerrainTables.h"
#include "terrain/Water.h"
#include "city/RoadSystem.h"
#include "editor/WorldEditor.h"
#include "ui/GUI.h"
#include "ui/HelpPopups.h"
#include "ui/ScreenMessages.h"
#include "world/GameWorld.h"
#include "world/GameplayEvents.h"
#include "ui/BuyMenu.h"
#include "world/GameplayTexts.h"
#include "world/SavedWorldState.h"

#include <string>

// Applying and capturing a saved world.
namespace
{
    // The world's weather type and level flags are read from the current
    // world's record, so a record applied from elsewhere (the load-map
    // action) hands them over there.
    void SetWorldSettings(const SavedWorldState& state)
    {
        SavedWorldState& world = g_SavedWorldState;
        world.EnvironmentSetting = state.EnvironmentSetting;
        world.IsIndoorLevel = state.IsIndoorLevel;
        world.IsArenaLevel = state.IsArenaLevel;
        world.HasWaterPlane = state.HasWaterPlane;
        world.ClipCenterTerrainCircle = state.ClipCenterTerrainCircle;
        world.DynamicTimeOfDay = state.DynamicTimeOfDay;
        world.WaterHeight = state.WaterHeight;
        g_DynamicTimeOfDay = state.DynamicTimeOfDay ? 1 : 0;
        g_Sky.m_DynamicTimeOfDay = state.DynamicTimeOfDay;
        g_Engine.m_vViewPosition = state.CameraPosition;
        g_TeamSpawnSquares[0] = { state.BlueTeamSpawn, static_cast<float>(static_cast<int32_t>(state.BlueTeamSpawnSize)) };
        g_TeamSpawnSquares[1] = { state.RedTeamSpawn, static_cast<float>(static_cast<int32_t>(state.RedTeamSpawnSize)) };
    }

    void ResetPhysicsWorld()
    {
        CHavok::ResetWorld();
    }

    void RebuildWater()
    {
        WaterPhysicsTriangles.clear();
        GenerateWaterVertexBuffer();
    }

    void ApplyWeather(CGameEngine* engine)
    {
        (engine != nullptr ? *engine : g_Engine).SetWeatherCondition();
    }

    void GenerateCityMarkersForWorld()
    {
        GenerateCityMarkers(&g_Engine);
    }

    bool IsWorldEditor()
    {
        return g_WorldEditorActive != 0;
    }

    void CloseAllWindows()
    {
        g_GUI.CloseAllWindows();
    }

    // What the running world holds; the coverage values have no keeper but
    // the current world's record, so they come from there.
    void CaptureWorldSettings(SavedWorldState* state)
    {
        const SavedWorldState& world = g_SavedWorldState;
        state->WaterHeight = static_cast<float>(g_EntityWorldServices.m_pfnGetWaterHeight());
        state->FogDistance = g_Sky.m_Lighting.fogDistance;
        state->EnvironmentSetting = g_Sky.m_EnvironmentSetting;
        state->IsIndoorLevel = world.IsIndoorLevel;
        state->IsArenaLevel = world.IsArenaLevel;
        state->HasWaterPlane = world.HasWaterPlane;
        state->ClipCenterTerrainCircle = world.ClipCenterTerrainCircle;
        state->DynamicTimeOfDay = g_DynamicTimeOfDay != 0;
        state->CameraPosition = g_Engine.m_vViewPosition;
        state->ViewMatrix = g_matView;
        state->ProjMatrix = g_matProjection;
        state->TerrainMaxElevation = TerrainMaxElevation;
        state->TerrainSkirtYOffset = world.TerrainSkirtYOffset;
        state->SVGRoadScale = g_fRoadPlanScale;
        state->SVGRoadTranslateX = g_fRoadPlanOffsetX;
        state->SVGRoadTranslateY = g_fRoadPlanOffsetY;
        state->CoverageDensity = world.CoverageDensity;
        state->CoverageBaseType = world.CoverageBaseType;
        state->CoverageMinYAngle = world.CoverageMinYAngle;
        state->CoverageMaxYAngle = world.CoverageMaxYAngle;
        state->CoverageImposterTextureType = world.CoverageImposterTextureType;
        state->BlueTeamSpawn = g_TeamSpawnSquares[0].m_vPoint;
        state->BlueTeamSpawnSize = g_TeamSpawnSquares[0].m_Cells;
        state->RedTeamSpawn = g_TeamSpawnSquares[1].m_vPoint;
        state->RedTeamSpawnSize = g_TeamSpawnSquares[1].m_Cells;
    }
}

constexpr SavedWorldApplyServices kGameSavedWorldApplyServices = {
    &SetWorldSettings,
    &ResetPhysicsWorld,
    &RebuildWater,
    &ApplyWeather,
    &GenerateCityMarkersForWorld,
    &IsWorldEditor,
    &CloseAllWindows,
    &CaptureWorldSettings,
};
constinit SavedWorldApplyServices g_SavedWorldApplyServices = kGameSavedWorldApplyServices;

// The gameplay events.
namespace
{
    bool IsClientConnected()
    {
        return g_Client.IsConnected();
    }

    void SendPickUpItemRequest(int32_t target)
    {
        g_Client.SendPickUpItemRequest(target);
    }

    void SendChangeVehicleRequest(int32_t vehicle)
    {
        g_Client.SendChangeVehicleRequest(vehicle);
    }

    void PlayCue(const char* name)
    {
        g_Engine.m_XAudio.PlayCue(name);
    }

    void Play3DCue(const char* name, const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.Play3DCue(name, &position);
    }

    D3DXVECTOR3 ListenerPosition()
    {
        return g_Engine.m_XAudio.m_Listener.Position;
    }

    // The screen message formats what it is given: every '%' of the text
    // is doubled so that it shows as it stands.
    void ShowScreenMessageAsItStands(const char* text, double durationMs)
    {
        std::string escaped;
        for (const char* p = text; *p != '\0'; ++p)
        {
            escaped.push_back(*p);
            if (*p == '%')
                escaped.push_back('%');
        }
        ShowScreenMessage(escaped.c_str(), durationMs);
    }

    void ShowPopupMessage(const char* text, int32_t value, double durationMs, int32_t kind)
    {
        g_EntityCombatServices.m_pfnShowPopupMessage(text, value, durationMs, kind);
    }

    void QueueHelp(int32_t id, double delayMs)
    {
        QueueHelpPopup(&g_Engine, id, delayMs);
    }

    void DispatchPolice(int32_t report, const D3DXVECTOR3& position, int32_t attacker)
    {
        g_EntityCombatServices.m_pfnDispatchPolice(report, position, attacker);
    }

    // The headquarters sell through the shop.
    void OpenShopAsHQMenu()
    {
        g_bBuyMenuOpen = 1;
    }
}

constexpr GameplayEventServices kGameGameplayEventServices = {
    &IsClientConnected,
    &SendPickUpItemRequest,
    &SendChangeVehicleRequest,
    &PlayCue,
    &Play3DCue,
    &ListenerPosition,
    &ShowScreenMessageAsItStands,
    &ShowPopupMessage,
    &QueueHelp,
    &DispatchPolice,
    &OpenShopAsHQMenu,
};
constinit GameplayEventServices g_GameplayEventServices = kGameGameplayEventServices;

// The gameplay texts on the HUD, in the HUD's font.
namespace
{
    // The headquarters' shop hides the gameplay texts while it is up.
    bool IsHiddenByShop()
    {
        return g_bBuyMenuOpen != 0;
    }

    int32_t ScreenWidth()
    {
        return g_Engine.m_D3D.m_ViewportWidth;
    }

    bool MeasureText(const char* text, int32_t* width, int32_t* height)
    {
        if (g_GUI.hudFont == nullptr)
            return false;
        int w = 0, h = 0;
        g_GUI.hudFont->GetTextExtent(text, &w, &h);
        *width = w;
        *height = h;
        return true;
    }

    void DrawHudText(float x, float y, D3DCOLOR colour, const char* text)
    {
        if (g_GUI.hudFont != nullptr)
            g_GUI.hudFont->DrawText(x, y, colour, text);
    }

    // The one-texel reference texture stretched to the size and tinted.
    void FillRectangle(float x, float y, float width, float height, D3DCOLOR colour)
    {
        D3DXVECTOR2 scale(width, height);
        D3DXVECTOR2 position(x, y);
        g_Engine.DrawSprite(&scale, g_pReferenceTexture, nullptr, nullptr, 0.0f, &position, colour);
    }

    bool ProjectToScreen(const D3DXVECTOR3& point, D3DXVECTOR2* screen)
    {
        D3DXVECTOR3 inView;
        D3DXVec3TransformCoord(&inView, &point, &g_matView);
        if (inView.z <= 0.0f)
            return false;
        D3DVIEWPORT9 viewport = {};
        viewport.Width = static_cast<DWORD>(g_Engine.m_D3D.m_ViewportWidth);
        viewport.Height = static_cast<DWORD>(g_Engine.m_D3D.m_ViewportHeight);
        viewport.MaxZ = 1.0f;
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DXVECTOR3 projected;
        D3DXVec3Project(&projected, &point, &viewport, &g_matProjection, &g_matView, &identity);
        *screen = D3DXVECTOR2(projected.x, projected.y);
        return true;
    }
}

constexpr GameplayTextDrawServices kGameGameplayTextDrawServices = {
    &IsHiddenByShop, &ScreenWidth, &MeasureText, &DrawHudText, &FillRectangle, &ProjectToScreen,
};
constinit GameplayTextDrawServices g_GameplayTextDrawServices = kGameGameplayTextDrawServices;
