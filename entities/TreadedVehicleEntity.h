// entities/TreadedVehicleEntity.h
//
// CTreadedVehicleEntity is the class of physics type 3, every ground vehicle
// of the description files from cars to tanks. It is the only class that
// drives a physics vehicle: while the shared update grants it one, the
// physics moves it and the class feeds the driver input and reads back
// speed, engine and wheels (m_Joints); otherwise it moves itself along its
// route or the street nodes and settles upright on the ground.
//
// Driving, traffic, the turret and its weapon come with the vehicle's own
// update; until then the update is the base entity's.
//
// Threads: main thread only. Lifetime: made by the entity factory, destroyed
// by the entity table's removal.
#pragma once

#include "entities/BaseEntity.h"

#include <cstdint>

// The state of one joint of a vehicle model; the physics fills the wheels'.
struct VehicleJointState
{
    D3DXMATRIX  m_Matrix;          // wheel rotation; the translation row is the wheel centre
    D3DXVECTOR3 m_vOffset;         // added to the joint when the model is posed
    float       m_Skid;            // 100 or more skids
    uint8_t     m_bContact;        // the wheel touches the ground
    D3DXVECTOR3 m_vContactPoint;   // where the suspension meets the ground
    float       m_SkidSpeed;       // scales the dust particles' velocity
};

class CTreadedVehicleEntity : public CBaseEntity
{
public:
    CTreadedVehicleEntity();

    void    PrintStateToConsole() override;
    void    Update(int32_t a, int32_t b) override;
    int32_t GetPhysicsType() override;

    D3DXVECTOR3       m_vUpVector;            // up axis of the vehicle settled without physics
    double            m_SettleTime;
    double            m_DustTime;             // last wheel dust burst
    float             m_Acceleration;         // driver input: -1 full drive .. +1 brake and reverse
    float             m_Steering;             // driver input, -1..1, positive to the left
    uint8_t           m_bHandbrake;
    VehicleJointState m_Joints[kMaxBones];    // per joint of the model; wheels filled by the physics
    float             m_VehicleSpeed;         // of the physics vehicle
    float             m_EngineRPM;
    float             m_Gear;                 // counted from 0
    uint8_t           m_bReverseGear;
    double            m_RPMTime;
    float             m_TargetRPM;            // reported by the physics vehicle
    float             m_WheelSpin;            // forward speed of the chassis; turns the wheels
};
