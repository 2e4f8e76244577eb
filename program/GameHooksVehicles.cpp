// The program's answers to what the ground vehicles ask of the world around
// them (entities/VehicleServices.h). The sound engine, the GUI's font, the
// sprite primitive, the chat line, the road queries and the street nodes
// answer where they exist; the projectile pool's spawn, the
// objectives panel, the help pop-ups, the respawn screen, picking, the shop
// and the fly-by camera wait for their owners and record their calls.
#include "entities/VehicleServices.h"

#include "city/RoadQueries.h"
#include "city/StreetNodes.h"
#include "engine/CallJournal.h"
#include "engine/GameEngine.h"
#include "ui/ChatInput.h"
#include "ui/GUI.h"
#include "world/ProjectilePool.h"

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

    void RenderObjectivesHUD(uint8_t)  { RecordCall("RenderObjectivesHUD"); }
    void UpdateHelpPopups()            { RecordCall("UpdateHelpPopups"); }
    void RenderRespawnScreen(uint8_t)  { RecordCall("RenderRespawnScreen"); }

    int32_t PickEntityUnderCursor()
    {
        RecordCall("PickEntityUnderCursor");
        return -1;
    }

    double LastShopPurchaseTime()
    {
        RecordCall("LastShopPurchaseTime");
        return 0.0;
    }

    bool IsShopMenuOpen()
    {
        RecordCall("IsShopMenuOpen");
        return false;
    }

    double LastBlindingTime()
    {
        return -1.0e9;   // nothing stamps a blinding yet: the white flash stays off
    }

    void UpdateFlyByCamera(const D3DXVECTOR3&)
    {
        RecordCall("UpdateFlyByCamera");
    }
}

constexpr VehicleServices kGameVehicleServices = {
    &PlayCue,          &Play3DCue,          &FireProjectile,         &IsStreetNodeFast,
    &FindNearestRoad,  &IsTextEntryActive,  &HUDFont,               &ScreenSize,
    &DrawSprite,       &RenderObjectivesHUD, &UpdateHelpPopups,     &RenderRespawnScreen,
    &PickEntityUnderCursor, &LastShopPurchaseTime, &IsShopMenuOpen, &LastBlindingTime,
    &UpdateFlyByCamera,
};
constinit VehicleServices g_VehicleServices = kGameVehicleServices;
