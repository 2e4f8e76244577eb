/*
 * Reads the player's controls at the start of a self-moving craft's frame. BeginCraftInput comes
 * first: it refuses while a GUI window is open or the game is paused, and otherwise stamps the use
 * time, takes the capped step and clears the turret-aim flag. ReadBoatKeys and TakeBoatHelm then
 * turn the held keys into a helm. BeginCraftAim and TurnCraftAimPitch drive the turret aim while
 * the right button is held. BeginCraftAim has to run after BeginCraftInput in the frame, or its
 * flag is cleared again.
 */
#include "entities/CraftControls.h"

#include "engine/DirectInput.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/BaseEntity.h"
#include "entities/CraftMotion.h"
#include "entities/VehicleCamera.h"
#include "entities/VehicleHud.h"
#include "entities/VehicleServices.h"
#include "entities/WatercraftCamera.h"
#include "ui/GUI.h"

#include <algorithm>

BoatHelm TakeBoatHelm(const BoatKeys& keys, float turnRate, float leftRudder, float forward, float backward)
{
    BoatHelm helm;
    if (keys.turnLeft)
    {
        helm.turnRate = turnRate;
        helm.rudder = leftRudder;
    }
    // Right is tested after left, so with both keys held the turn is right: a turnRate of 30 gives
    // -30 and the rudder -leftRudder.
    if (keys.turnRight)
    {
        helm.turnRate = -turnRate;
        helm.rudder = -leftRudder;
    }
    if (keys.slowDown)
        helm.acceleration = backward;
    // Accelerate is tested last and wins over slowing down; with neither key held the acceleration
    // stays 0.
    if (keys.accelerate)
        helm.acceleration = forward;
    return helm;
}

bool BeginCraftInput(CBaseEntity& craft, double maxStepMs, double* now, float* dt)
{
    if (g_GUI.openCount > 0 || g_Engine.m_Paused)
        return false;
    *now = GetTimerTime();
    craft.m_LastUseTime = *now;
    *dt = TakeCraftStep(craft, *now, maxStepMs);
    g_bAimingTurret = false;
    return true;
}

BoatKeys ReadBoatKeys(double now)
{
    BoatKeys keys;
    if (g_VehicleServices.m_pfnIsTextEntryActive())
        return keys;
    keys.turnLeft = IsActionKeyDown(KEY_ACTION_BOAT_TURN_LEFT);
    keys.turnRight = IsActionKeyDown(KEY_ACTION_BOAT_TURN_RIGHT);
    keys.slowDown = IsActionKeyDown(KEY_ACTION_BOAT_SLOW_DOWN);
    keys.accelerate = IsActionKeyDown(KEY_ACTION_BOAT_ACCELERATE);
    g_DrivingCamera.m_Distance += CraftZoomStep(now);
    return keys;
}

bool BeginCraftAim(const CBaseEntity& craft)
{
    // A DirectInput button byte has bit 0x80 set while the button is down; button 1 is the right
    // button here.
    if (craft.m_State == kStateDead || (g_Engine.m_DirectInput.m_MouseState.buttons[1] & 0x80) == 0)
        return false;
    g_bAimingTurret = true;
    return true;
}

void TurnCraftAimPitch(CBaseEntity& craft, float mouseY, float minPitch, float maxPitch)
{
    // With a sensitivity of 1 and a factor of 0.01, a mouse Y of 10 lowers the pitch by 0.1
    // radians before the clamp, and a negative Y raises it.
    craft.m_AnimSpeed = std::clamp(craft.m_AnimSpeed - mouseY * static_cast<float>(g_MouseSensitivity) * g_MouseYFactor,
                                   minPitch, maxPitch);
}
