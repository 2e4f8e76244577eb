// physics/VehicleReadBack.h
//
// What a vehicle entity reads back from its physics vehicle once per frame
// (CHavok::UpdateVehicleState): engine speed and gear, a smoothed engine
// speed for the engine sound, and per wheel its transform for drawing, skid
// energy, skid-mark point and spin; plus the last tyre-track point of each
// wheel. One record per entity slot, beside the entity's own fields (speed
// value, skid-surface flag, peak skid energy, last track time), which the
// read-back writes as well. A new vehicle of a slot starts its record afresh.
//
// Two entity settings live here too: the brake-skid flag (tracks also for
// light skids while braking) and the track suppression (no tracks while set).
//
// Threads: main thread only. Lifetime: the table is static.
#pragma once

#include "physics/PhysicsBodyOwner.h"
#include "physics/VehicleTuning.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

// A wheel's link to the newest point of its tyre track in the renderer's
// rotating pool: the record's index and the generation it had when written.
// The pool rewrites records and clearing renews every generation, so a link
// whose generation no longer matches names nobody's point and starts a new
// track instead of joining another one.
struct TireTrackLink
{
    int32_t  index = -1;       // -1: no point
    uint32_t generation = 0;
};

const float  kTireTrackHeight      = 1523.85f;
const float  kTireTrackMinWidth    = 0.25f;
const float  kTireTrackMaxWidth    = 1.5f;
const float  kTireTrackEnergyScale = 500.0f;    // skid energy per unit of track width
const float  kBrakeSkidEnergy      = 10.0f;     // tracks while braking from this energy
const double kRPMSmoothingMaxMs    = 100.0;     // the longest step of the smoothing
const float  kRPMSnapDifference    = 10.0f;
const int    kSkidZoneKind         = 3;         // a wheel skidding in such a zone leaves flag 0

struct VehicleWheelRecord
{
    D3DXMATRIX  m_Matrix;           // rotation of the wheel, translation its position
    float       m_Reserved[4];
    float       m_SkidEnergy;
    uint8_t     m_Contact;
    D3DXVECTOR3 m_SkidPoint;
    float       m_SpinVelocity;
};

struct VehicleReadBack
{
    float              m_EngineRPM;
    float              m_SmoothedRPM;
    float              m_Gear;
    bool               m_Reversing;
    float              m_ForwardSpeed;
    double             m_LastRPMUpdateTime;   // engine timer, ms
    VehicleWheelRecord m_Wheels[kMaxVehicleWheels];
    TireTrackLink      m_TrackPoints[kMaxVehicleWheels];
    bool               m_BrakeSkid;
    int32_t            m_TrackSuppression;
};

extern VehicleReadBack g_VehicleReadBack[kPhysicsOwnerSlots];

// What the owner of a vehicle keeps of the read-back in its own fields: the
// read-back reads them and writes them back.
struct VehicleOwnerState
{
    double  m_TireTrackTime;   // engine timer, ms: when the tyre tracks last had a tick
    int32_t m_SkidState;       // 1 while a wheel skids, 0 while it skids in a skid zone, else -1
    float   m_SkidIntensity;   // the largest skid energy of the wheels that skid
    float   m_Speed;           // the speed value: miles per hour times kVehicleSpeedScale
};

// The smoothed engine speed after dtMs milliseconds (at most 100 count):
// it snaps when within 10, otherwise follows by at most 5000 RPM a second.
float SmoothEngineRPM(float smoothed, float rpm, double dtMs);
// Track width for a skid energy: energy / 500 within 0.25 .. 1.5.
float GetTireTrackWidth(float skidEnergy);

// The world's debug line list of vehicle markers (at most 5000 vertices).
const int kVehicleDebugLineVertices = 5000;

// The text of the last CHavok::ShowVehicleDebugText.
const char* GetVehicleDebugText();
