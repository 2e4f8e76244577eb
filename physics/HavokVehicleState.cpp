// physics/HavokVehicleState.cpp
//
// Once per frame the owner of each vehicle has what the physics computed for
// its vehicle copied into its read-back record and its own state: engine speed and gear, road speed, a smoothed
// engine speed for the engine sound, and per wheel its transform, skid energy,
// skid point and spin; it also lays tyre tracks. Two debug aids show the
// vehicle's physics state as text and as line markers.
#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "physics/Havok.h"

#include "engine/D3DFont.h"
#include "engine/Direct3D.h"
#include "engine/EngineCore.h"
#include "physics/DebugLines.h"
#include "physics/PhysicsBodyOwner.h"
#include "physics/VehicleInstance.h"
#include "physics/VehicleReadBack.h"
#include "physics/VehicleTuning.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// One read-back record per physics owner slot, indexed by the entity slot that UpdateVehicleState
// receives. Fields such as m_SmoothedRPM, m_LastRPMUpdateTime and the per-wheel track links carry
// over from one frame to the next, so each record must stay tied to the same vehicle.
VehicleReadBack g_VehicleReadBack[kPhysicsOwnerSlots];

namespace
{
    // Scales the definition's skid-mark offset into a distance along the wheel's spin axis. For
    // example, an offset of 4 gives 4 x 0.1125 = 0.45.
    const float    kSkidOffsetScale = 0.225f * 0.5f;
    const D3DCOLOR kWhite = 0xFFFFFFFF;
    const D3DCOLOR kBlue = 0xFF0000FF;
    const D3DCOLOR kRed = 0xFFFF0000;
    const D3DCOLOR kContactColour = 0xFFB46464;
    const D3DCOLOR kRayEndColour = 0xFF00FF64;

    // The formatted text is shared. ShowVehicleDebugText writes it and GetVehicleDebugText returns
    // it.
    char       s_DebugText[1024];
    // Line vertices build up here across every vehicle during one RenderVehicleDebugLines call,
    // and the count is set back to zero after each draw.
    LineVertex s_DebugLines[kVehicleDebugLineVertices];
    int32_t    s_DebugLineCount = 0;

    // Passes the shared count and the buffer capacity to the line service, which appends the
    // cross's vertices.
    void AddCross(const D3DXVECTOR3& centre, float halfSize, D3DCOLOR colour)
    {
        g_DebugLineServices.m_pfnAddCross(&s_DebugLineCount, s_DebugLines, centre, halfSize, colour,
                                          kVehicleDebugLineVertices);
    }

    // When no skid-zone service is installed, no point counts as inside a zone.
    bool IsInSkidZone(float x, float z)
    {
        return g_HavokServices.m_pfnIsInSkidZone != nullptr && g_HavokServices.m_pfnIsInSkidZone(x, z);
    }

    // Brings the chassis's world velocity into the vehicle's frame through the inverse orientation
    // and returns the local z. For example, with an identity orientation and a velocity of (0, 0,
    // 12) it returns 12. It returns 0 when the orientation cannot be inverted or the result's w is
    // zero.
    float ForwardSpeed(const D3DXMATRIX& orientation, const CVehicleInstance* vehicle)
    {
        const btVector3& v = vehicle->m_pChassis->getLinearVelocity();
        D3DXMATRIX inverse;
        if (D3DXMatrixInverse(&inverse, nullptr, &orientation) == nullptr)
            return 0.0f;
        D3DXVECTOR4 local;
        const D3DXVECTOR3 velocity(v.x(), v.y(), v.z());
        D3DXVec3Transform(&local, &velocity, &inverse);
        return local.w != 0.0f ? local.z / local.w : 0.0f;
    }

    void ReadWheel(int slot, VehicleOwnerState* state, const CVehicleInstance& vehicle,
                   const VehicleDefinition& definition, int i, bool trackTick)
    {
        VehicleReadBack& back = g_VehicleReadBack[slot];
        VehicleWheelRecord& record = back.m_Wheels[i];
        const VehicleWheelState& wheel = vehicle.m_Wheels[i];
        // The rotation comes from the wheel quaternion, and the position goes into row 3, the
        // translation row of D3DX's row-vector matrices.
        D3DXMatrixRotationQuaternion(&record.m_Matrix, &wheel.m_Rotation);
        record.m_Matrix.m[3][0] = wheel.m_Position.x;
        record.m_Matrix.m[3][1] = wheel.m_Position.y;
        record.m_Matrix.m[3][2] = wheel.m_Position.z;
        record.m_SkidEnergy = wheel.m_SkidEnergyDensity;
        // Every wheel that is read gets the contact flag set, whatever its ray hit.
        record.m_Contact = 1;
        float offset = static_cast<float>(definition.WheelSkidMarkOffset) * kSkidOffsetScale;
        // Wheels with Side 1 push the skid point the opposite way along the spin axis. With the
        // example offset, one side gets +0.45 and the other -0.45 from the ray end point.
        if (definition.Wheels[i].Side == 1)
            offset = -offset;
        record.m_SkidPoint = wheel.m_RayEndPoint + wheel.m_SpinAxis * offset;
        record.m_SpinVelocity = wheel.m_SpinVelocity;

        const float energy = record.m_SkidEnergy;
        // SkidIntensity becomes the largest energy over all skidding wheels this frame. SkidState
        // is overwritten by each skidding wheel, so the last one decides: 0 inside a skid zone, 1
        // outside.
        if (energy >= kWheelSkidEnergy)
        {
            state->m_SkidState = IsInSkidZone(wheel.m_Position.x, wheel.m_Position.z) ? 0 : 1;
            state->m_SkidIntensity = std::max(state->m_SkidIntensity, energy);
        }
        // The track link is cleared, which breaks the track, unless the energy is above
        // kWheelSkidEnergy or a brake skid is above kBrakeSkidEnergy. An energy exactly at
        // kWheelSkidEnergy still sets the skid state but breaks the track unless the brake rule
        // holds. Otherwise a point is added only on a track tick with no suppression, and the
        // returned link replaces the stored one so the next point chains onto it.
        if (energy <= kWheelSkidEnergy && !(back.m_BrakeSkid && energy > kBrakeSkidEnergy))
            back.m_TrackPoints[i] = TireTrackLink{};
        else if (trackTick && back.m_TrackSuppression == 0)
            back.m_TrackPoints[i] = g_HavokServices.m_pfnAddTireTrackPoint(
                back.m_TrackPoints[i], record.m_SkidPoint.x, kTireTrackHeight, record.m_SkidPoint.z,
                static_cast<uint8_t>(definition.Wheels[i].Width), GetTireTrackWidth(energy));
    }
}

// Moves the smoothed value toward rpm by at most dt/1000 x kEngineRPMFollowRate, and min/max stop
// it from overshooting. The gap dt is capped at kRPMSmoothingMaxMs, and a negative dt gives no
// step. For example, a follow rate of 3000 per second over 20 ms gives a step of 60, so 1000
// heading for 2000 becomes 1060. Values within kRPMSnapDifference jump straight to rpm.
float SmoothEngineRPM(float smoothed, float rpm, double dtMs)
{
    const double dt = std::min(dtMs, kRPMSmoothingMaxMs);
    if (std::fabs(smoothed - rpm) < kRPMSnapDifference)
        return rpm;
    const float step = static_cast<float>(std::max(dt, 0.0) / 1000.0 * kEngineRPMFollowRate);
    return smoothed < rpm ? std::min(rpm, smoothed + step) : std::max(rpm, smoothed - step);
}

float GetTireTrackWidth(float skidEnergy)
{
    // The width grows linearly with energy and is held between the minimum and maximum widths.
    return std::clamp(skidEnergy / kTireTrackEnergyScale, kTireTrackMinWidth, kTireTrackMaxWidth);
}

void CHavok::UpdateVehicleState(int entitySlot, const VehicleDefinition& definition, VehicleOwnerState* state)
{
    PhysicsBodyOwner owner;
    // A null state, a slot out of range, or a slot with no owner or no vehicle leaves both the
    // state and the read-back record untouched.
    if (state == nullptr || entitySlot < 0 || entitySlot >= kPhysicsOwnerSlots ||
        !GetPhysicsBodyOwner(entitySlot, &owner) || owner.m_pVehicle == nullptr)
        return;
    CVehicleInstance* vehicle = owner.m_pVehicle;
    VehicleReadBack& back = g_VehicleReadBack[entitySlot];
    const double now = GetTimerTime();
    // The track time moves forward only on a tick, so ticks are always more than
    // kTireTrackInterval apart, however often this runs.
    const bool trackTick = now - state->m_TireTrackTime > kTireTrackInterval;
    if (trackTick)
        state->m_TireTrackTime = now;

    // The skid fields are reset before the wheel loop because ReadWheel only raises the intensity
    // and sets the state. A frame with no skidding wheel therefore ends at -1 and 0.
    state->m_SkidState = -1;
    state->m_SkidIntensity = 0.0f;
    state->m_Speed = vehicle->GetSpeedMph() * kVehicleSpeedScale;
    back.m_EngineRPM = vehicle->m_RPM;
    back.m_Gear = static_cast<float>(vehicle->m_CurrentGear);
    back.m_Reversing = vehicle->m_IsReversing;
    // Without a chassis, m_ForwardSpeed keeps the value from the last frame that had one.
    if (vehicle->m_pChassis != nullptr)
        back.m_ForwardSpeed = ForwardSpeed(owner.m_Orientation, vehicle);
    // The gap since the last call drives the smoothing. A long pause is capped inside
    // SmoothEngineRPM, so the sound does not jump.
    back.m_SmoothedRPM = SmoothEngineRPM(back.m_SmoothedRPM, back.m_EngineRPM, now - back.m_LastRPMUpdateTime);
    back.m_LastRPMUpdateTime = now;

    // The owner keeps 16 wheel records and track links, whatever the vehicle has.
    const int wheels = std::min(vehicle->GetNumWheels(), kMaxVehicleWheels);
    for (int i = 0; i < wheels; ++i)
        ReadWheel(entitySlot, state, *vehicle, definition, i, trackTick);
}

void CHavok::ShowVehicleDebugText(CVehicleInstance* vehicle, CEngineCore* engine)
{
    if (vehicle == nullptr || vehicle->m_pChassis == nullptr)
        return;
    // The text is written even when no font is available, so GetVehicleDebugText still sees it.
    // snprintf cuts it at the 1024-byte buffer.
    const btVector3 position = vehicle->GetChassisTransform().getOrigin();
    const btVector3& velocity = vehicle->m_pChassis->getLinearVelocity();
    snprintf(s_DebugText, sizeof(s_DebugText),
             "HAVOK VEHICLE DATA\n----------------------------------------------------\n%d Wheels\nGear #%d\nRPM: "
             "%0.1f\nMPH:%0.1f\nPosition(%f,%f,%f)\nVelocity(%f,%f,%f)",
             vehicle->GetNumWheels(), vehicle->m_CurrentGear, vehicle->m_RPM, vehicle->GetSpeedMph(), position.x(),
             position.y(), position.z(), velocity.x(), velocity.y(), velocity.z());
    CD3DFont* font = engine != nullptr ? engine->m_D3D.m_pFont : nullptr;
    if (font != nullptr)
        font->DrawText(10.0f, 10.0f, kWhite, s_DebugText);
}

// Returns the buffer as ShowVehicleDebugText last wrote it.
const char* GetVehicleDebugText()
{
    return s_DebugText;
}

void CHavok::RenderVehicleDebugLines()
{
    // Every owner slot with a vehicle and chassis adds a white cross at the chassis origin. Each
    // wheel adds four crosses and one hard-point-to-contact line, all into one shared buffer.
    for (int slot = 0; slot < kPhysicsOwnerSlots; ++slot)
    {
        PhysicsBodyOwner owner;
        if (!GetPhysicsBodyOwner(slot, &owner) || owner.m_pVehicle == nullptr || owner.m_pVehicle->m_pChassis == nullptr)
            continue;
        const CVehicleInstance& vehicle = *owner.m_pVehicle;
        const btVector3 origin = vehicle.GetChassisTransform().getOrigin();
        AddCross(D3DXVECTOR3(origin.x(), origin.y(), origin.z()), 2.0f, kWhite);
        for (int i = 0; i < vehicle.GetNumWheels(); ++i)
        {
            const VehicleWheelState& wheel = vehicle.m_Wheels[i];
            AddCross(wheel.m_Position, 3.6f, kBlue);
            AddCross(wheel.m_HardPoint, 1.0f, kRed);
            AddCross(wheel.m_ContactPoint, 0.75f, kContactColour);
            AddCross(wheel.m_RayEndPoint, 0.55f, kRayEndColour);
            g_DebugLineServices.m_pfnAddLine(&s_DebugLineCount, s_DebugLines, wheel.m_HardPoint, wheel.m_ContactPoint,
                                             kWhite, kVehicleDebugLineVertices);
        }
    }
    // When no vertex was added there is nothing to draw, and the count is already zero.
    if (s_DebugLineCount <= 0)
        return;
    IDirect3DDevice9* device = g_pD3DDevice;
    if (device != nullptr)
    {
        if (g_pEngineCore->m_pVertDecl != nullptr)
            device->SetVertexDeclaration(g_pEngineCore->m_pVertDecl);
        // Each line uses two vertices, so the primitive count is half the vertex count, drawn as
        // one line list.
        device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<uint32_t>(s_DebugLineCount / 2), s_DebugLines,
                                sizeof(LineVertex));
    }
    else
        g_Console.Printf("CHavok::[ERROR: No device for the vehicle debug lines]");
    // The count is reset even when no device was found, so the next frame starts from an empty
    // buffer.
    s_DebugLineCount = 0;
}
