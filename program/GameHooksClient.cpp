// The program's answers to what the game client asks of the interface and
// the view (net/ClientServices.h): screen messages, menu actions, cues and
// the strategy camera's start pose, the screen fade and the player avatars.
#include "net/ClientServices.h"

#include "world/PlayerAvatars.h"
#include "engine/GameEngine.h"
#include "render/Camera.h"
#include "render/ViewState.h"
#include "ui/GUI.h"
#include "ui/ScreenMessages.h"

namespace
{
    void ShowMessage(const char* text, double durationMs)
    {
        ShowScreenMessage(text, durationMs);
    }

    void PerformMenuAction(int32_t action, int32_t value)
    {
        g_GUI.PerformMenuAction(action, value, 0);
    }

    void PlayCue(const char* name)
    {
        g_Engine.m_XAudio.PlayCue(name);
    }

    // The fade overlay darkens the screen and lowers the value again.
    void SetScreenFade(float value)
    {
        g_FadeAlpha = value;
    }

    // The strategy camera's start pose per gameplay mode (position, then
    // pitch, yaw and roll in degrees).
    void PlaceStartCamera(int32_t mode)
    {
        struct Pose { float x, y, z, pitch, yaw, roll; };
        static const Pose kPoses[] = {
            { 138.0f, 1543.5f, 253.0f, -10.0f, 150.0f, 0.0f },  { -802.6f, 1533.5f, 254.0f, 0.0f, 0.0f, 0.0f },
            { 0.0f, 3300.0f, -4400.0f, -20.0f, 0.0f, 0.0f },     { 5.0f, 1543.5f, 300.0f, -10.0f, 180.0f, 0.0f },
        };
        static const Pose kOther = { 0.0f, 1543.5f, 0.0f, -10.0f, 150.0f, 0.0f };
        const Pose& pose = mode >= 0 && mode < 4 ? kPoses[mode] : kOther;
        g_GlobalCamera.m_vPosition = D3DXVECTOR3(pose.x, pose.y, pose.z);
        g_GlobalCamera.m_vAngles = D3DXVECTOR3(pose.pitch, pose.yaw, pose.roll);
        g_GlobalCamera.ApplyToView();
        g_GlobalCamera.m_vAngles = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        SetupViewFrustum(90.0f);
    }

    void CloseAllWindows() { g_Engine.m_GUI.CloseAllWindows(); }

    void ResetPlayerAvatars()
    {
        ReleasePlayerAvatars();
    }
}

constexpr ClientServices kGameClientServices = {
    &ShowMessage, &PerformMenuAction, &PlayCue, &SetScreenFade, &PlaceStartCamera, &ResetPlayerAvatars,
    &CloseAllWindows,
};
constinit ClientServices g_ClientServices = kGameClientServices;
