// The program's answers to what the ground vehicles ask of the world around
// them (entities/VehicleServices.h). The sound engine, the GUI's font, the
// sprite primitive, the chat line, the road queries and the street nodes
// answer where they exist; the objectives panel, the respawn screen and the mouse pass's pick
// answer for the controlled entity; the help pop-ups and the shop wait for
// their owners and record their calls.
#include "entities/VehicleServices.h"

#include "city/RoadQueries.h"
#include "city/StreetNodes.h"
#include "engine/CallJournal.h"
#include "engine/GameEngine.h"
#include "entities/EntityDamage.h"
#include "entities/EntityHud.h"
#include "entities/EntityTable.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "ui/HelpPopups.h"
#include "ui/BuyMenu.h"
#include "world/ControlModes.h"
#include "world/ProjectilePool.h"
#include "world/WorldPicking.h"

namespace
{
    void PlayCue(const char* name)
    {
        g_Engine.m_XAudio.PlayCue(name);
    }

    void Play3DCue(const char* name, const D3DXVECTOR3& position)
    {
        g_Engine.m_XAudio.Play3DCue(name, &position);
    }

    bool IsStreetNodeFast(int32_t node)
    {
        return IsVehicleNodeFast(node);
    }

    const float kObjectivesPanelX = 3.0f;
    const float kObjectivesPanelY = 10.0f;

    void FindNearestRoad(float x, float y, float z)
    {
        D3DXVECTOR3 sample;
        FindNearestRoadSample(&sample, x, y, z);
    }

    bool IsTextEntryActive()
    {
        return chatInputOpen != 0 || activeControl != nullptr;
    }

    CD3DFont* HUDFont()
    {
        return g_Engine.m_GUI.textFont;
    }

    void ScreenSize(int32_t* width, int32_t* height)
    {
        *width = static_cast<int32_t>(g_Engine.m_D3D.m_BackBufferDesc.Width);
        *height = static_cast<int32_t>(g_Engine.m_D3D.m_BackBufferDesc.Height);
    }

    void DrawSprite(float scaleX, float scaleY, float x, float y, D3DCOLOR colour)
    {
        const D3DXVECTOR2 scale(scaleX, scaleY);
        const D3DXVECTOR2 position(x, y);
        g_Engine.DrawSprite(&scale, nullptr, nullptr, nullptr, 0.0f, &position, colour);
    }

    // The HUD drawn is the controlled entity's; the vehicle passes show 1
    // for its boxed panel.
    void RenderObjectivesPanel(uint8_t show)
    {
        RenderObjectivesHUD(g_pControlledEntity, show != 0, kObjectivesPanelX, kObjectivesPanelY);
    }

    void HelpPopups(uint8_t pass) { UpdateHelpPopups(&g_Engine, pass); }

    void RenderRespawnCountdown(uint8_t show)
    {
        RenderRespawnScreen(g_pControlledEntity, show != 0);
    }

    // The mouse pass's pick of this frame.
    int32_t PickEntityUnderCursor()
    {
        return g_CursorPick.m_Entity;
    }

    double LastShopPurchaseTime()
    {
        return g_dLastShopPurchaseMs;
    }

    bool IsShopMenuOpen()
    {
        return g_bBuyMenuOpen != 0;
    }

    double LastBlindingTime()
    {
        return -1.0e9;   // nothing stamps a blinding yet: the white flash stays off
    }

}

constexpr VehicleServices kGameVehicleServices = {
    &PlayCue,          &Play3DCue,          &FireProjectile,         &IsStreetNodeFast,
    &FindNearestRoad,  &IsTextEntryActive,  &HUDFont,               &ScreenSize,
    &DrawSprite,       &RenderObjectivesPanel, &HelpPopups,   &RenderRespawnCountdown,
    &PickEntityUnderCursor, &LastShopPurchaseTime, &IsShopMenuOpen, &LastBlindingTime,
};
constinit VehicleServices g_VehicleServices = kGameVehicleServices;
