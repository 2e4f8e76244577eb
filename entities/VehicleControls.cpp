/*
 * Turns the input devices' state into one frame of driving for a treaded vehicle.
 * ReadVehicleControlInput copies key bits, mouse deltas and buttons, and pad sticks and triggers
 * into a VehicleControlInput. ApplyDriverControls reads only that snapshot and the vehicle. It
 * writes pedal, steering and handbrake through SetDriverInput, sets the brake-lamp and
 * steering-angle slots of m_LampsAndSteering, drives the horn or siren, and reports camera cycling
 * and turbo. The siren and turbo cooldown times are globals, so every vehicle shares them.
 */
#include "entities/VehicleControls.h"

#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/TreadedVehicleEntity.h"
#include "entities/VehicleServices.h"

#include <algorithm>
#include <cmath>

// Starting far in the past means the first siren toggle and the first turbo boost are never held
// back by a cooldown.
double g_LastSirenToggleTime = -1.0e9;
double g_LastTurboBoostTime = -1.0e9;

namespace
{
    bool KeyDown(const CDirectInput& input, uint8_t code)
    {
        // A key is down when the high bit of its DirectInput state byte is set. Code 0 marks an
        // unbound action and always reads as up.
        return code != 0 && (input.m_KeyState[code] & 0x80) != 0;
    }

    bool ActionDown(const CDirectInput& input, KeyAction action)
    {
        return KeyDown(input, g_KeyBindings[action]);
    }

    bool PadDown(const CDirectInput& input, uint16_t mask)
    {
        // Pad buttons read as up whenever no pad is connected, whatever m_PadButtons holds.
        return input.m_PadConnected && (input.m_PadButtons & mask) != 0;
    }

    bool IsSirenType(int32_t type)
    {
        return type == VEHICLE_TYPE_POLICE_CAR || type == VEHICLE_TYPE_POLICE_VAN;
    }

    void ApplyHorn(CTreadedVehicleEntity& vehicle, bool pressed, double now)
    {
        // Non-siren types clear the horn every frame and set it only while the button is pressed,
        // so it sounds only while held. The traveller type returns after the clear and so never
        // sounds.
        const bool siren = IsSirenType(vehicle.m_Type);
        if (!siren)
            vehicle.m_bHorn = false;
        if (vehicle.m_Type == VEHICLE_TYPE_TRAVELLER || !pressed)
            return;
        if (!siren)
        {
            vehicle.m_bHorn = true;
            return;
        }
        // Siren types latch m_bHorn. Holding the button toggles it on the first frame and then
        // again on the first frame more than 300 ms after each toggle.
        if (now - g_LastSirenToggleTime <= kSirenToggleMs)
            return;
        g_LastSirenToggleTime = now;
        vehicle.m_bHorn = !vehicle.m_bHorn;
    }

    // Without steering input the wheel returns to the middle.
    float ReturnSteering(float steering, float rate)
    {
        // Within twice the rate of the middle, steering snaps to 0 so it does not overshoot back
        // and forth. Otherwise it moves one rate step toward 0. With rate 0.05 (20 ms), 0.3
        // becomes 0.25 and 0.08 becomes 0.
        if (std::fabs(steering) <= 2.0f * rate)
            return 0.0f;
        return steering > 0.0f ? steering - rate : steering + rate;
    }
}

VehicleControlInput ReadVehicleControlInput()
{
    const CDirectInput& devices = g_Engine.m_DirectInput;
    VehicleControlInput in;
    in.accelerate = ActionDown(devices, KEY_ACTION_DRIVE_ACCELERATE);
    in.brake = ActionDown(devices, KEY_ACTION_DRIVE_BRAKE);
    in.turnLeft = ActionDown(devices, KEY_ACTION_DRIVE_TURN_LEFT);
    in.turnRight = ActionDown(devices, KEY_ACTION_DRIVE_TURN_RIGHT);
    // Pad buttons and keys are ORed, so either device alone triggers the action. The horn also
    // fires on the left mouse button.
    in.handbrake = ActionDown(devices, KEY_ACTION_HAND_BRAKE) || PadDown(devices, kPadA);
    in.leftMouse = (devices.m_MouseState.buttons[0] & 0x80) != 0;
    in.rightMouse = (devices.m_MouseState.buttons[1] & 0x80) != 0;
    in.horn = KeyDown(devices, DIK_H) || PadDown(devices, kPadX) || in.leftMouse;
    in.cycleCamera = ActionDown(devices, KEY_ACTION_DRIVE_CYCLE_CAMERA) || PadDown(devices, kPadY);
    in.turbo = ActionDown(devices, KEY_ACTION_TURBO_BOOST) || PadDown(devices, kPadB);
    in.zoomIn = ActionDown(devices, KEY_ACTION_ZOOM_CAMERA_OUT) || KeyDown(devices, DIK_ADD) ||
                PadDown(devices, kPadRightShoulder);
    in.zoomOut = ActionDown(devices, KEY_ACTION_ZOOM_CAMERA_IN) || KeyDown(devices, DIK_SUBTRACT) ||
                 PadDown(devices, kPadLeftShoulder);
    in.mouseX = static_cast<float>(devices.m_MouseState.lX);
    in.mouseY = static_cast<float>(devices.m_MouseState.lY);
    in.mouseWheel = static_cast<float>(devices.m_MouseState.lZ);
    in.padConnected = devices.m_PadConnected;
    // Without a pad the stick and trigger fields stay 0, so the arithmetic that uses them later
    // has no effect.
    if (in.padConnected)
    {
        in.leftStickX = devices.m_PadLeftStick[0];
        in.rightStickX = devices.m_PadRightStick[0];
        in.rightStickY = devices.m_PadRightStick[1];
        in.brakeTrigger = devices.m_PadTriggers[0];
        in.throttleTrigger = devices.m_PadTriggers[1];
    }
    // Sampled here so that ApplyDriverControls can ignore every control while chat or console text
    // is being typed.
    in.textEntry = g_VehicleServices.m_pfnIsTextEntryActive();
    return in;
}

DriverControlResult ApplyDriverControls(CTreadedVehicleEntity& vehicle, const VehicleControlInput& in, double dtMs,
                                        double now)
{
    DriverControlResult result;
    // The rate is the steering change for this frame: a 40 ms frame gives 0.04 x 2.5 = 0.1.
    const float rate = static_cast<float>(dtMs / 1000.0) * kSteeringRate;
    float acceleration = 0.0f;
    float steering = vehicle.GetSteering();
    bool handbrake = false;
    bool steered = false;
    // The brake lamp (slot 0) is cleared every frame, so it lights only in frames where the brake,
    // handbrake or brake trigger is applied.
    vehicle.m_LampsAndSteering[0] = 0.0f;
    vehicle.m_LampsAndSteering[1] = 0.0f;
    // During text entry or once dead, the pedal and handbrake stay 0 and steered stays false, so
    // the wheel returns to the middle.
    if (!in.textEntry && vehicle.m_State != kStateDead)
    {
        if (in.turnLeft)
            steering += rate;
        if (in.turnRight)
            steering -= rate;
        steered = in.turnLeft || in.turnRight;
        if (in.brake)
        {
            acceleration = 1.0f;
            vehicle.m_LampsAndSteering[0] = 1.0f;
        }
        // Accelerate is tested after Brake, so with both held the pedal is -1 while the brake lamp
        // set above stays lit.
        if (in.accelerate)
            acceleration = -1.0f;
        if (in.handbrake)
        {
            handbrake = true;
            vehicle.m_LampsAndSteering[0] = 1.0f;
        }
        ApplyHorn(vehicle, in.horn, now);
        result.cycleCamera = in.cycleCamera;
        // Only the first press after the 2000 ms window reports a turbo. The time is shared, so
        // any vehicle's boost delays all of them.
        if (in.turbo && now - g_LastTurboBoostTime > kTurboBoostMs)
        {
            g_LastTurboBoostTime = now;
            result.turbo = true;
        }
        if (in.padConnected)
        {
            steering -= in.leftStickX * rate;
            // The trigger pedal adds to the key pedal before the clamp. Accelerate (-1) plus a
            // full throttle trigger (-1) gives -2, which is held to -1.
            acceleration += in.brakeTrigger - in.throttleTrigger;
            if (in.brakeTrigger > 0.0f)
                vehicle.m_LampsAndSteering[0] = 1.0f;
            steered = steered || in.leftStickX != 0.0f;
        }
        steering = std::clamp(steering, -1.0f, 1.0f);
        acceleration = std::clamp(acceleration, -1.0f, 1.0f);
    }
    // Steering returns to the middle only in frames with no turn key and no stick input.
    if (!steered)
        steering = ReturnSteering(steering, rate);
    vehicle.SetDriverInput(acceleration, steering, handbrake ? 1 : 0);
    // Slot 2 holds the steering angle in degrees: full lock (1) gives 75 and half lock gives 37.5.
    vehicle.m_LampsAndSteering[2] = steering * kSteeringAngleScale;
    return result;
}
