// physics/VehicleSetup.h
//
// Builds the parts of one vehicle from the vehicle description that
// CHavok::CreateVehicle has copied (CHavok::m_pCurrentVehicleDefinition): a
// stack object that lives while that one vehicle is built. BuildVehicle
// creates and fills every part in a fixed order and initialises the vehicle;
// each Setup operation fills one part.
#pragma once

class btDiscreteDynamicsWorld;
class CVehicleInstance;
class CVehicleWheelCollide;
struct VehicleAerodynamics;
struct VehicleBrake;
struct VehicleData;
struct VehicleDriverInput;
struct VehicleEngine;
struct VehicleSteering;
struct VehicleSuspension;
struct VehicleTransmission;
struct VehicleTyremarks;
struct VehicleVelocityDamper;

class CVehicleSetup
{
public:
    CVehicleSetup();
    virtual ~CVehicleSetup();

    virtual void BuildVehicle(btDiscreteDynamicsWorld* world, CVehicleInstance* vehicle);
    virtual void SetupVehicleData(btDiscreteDynamicsWorld* world, VehicleData* data);
    virtual void SetupVelocityDamper(const VehicleData& data, VehicleVelocityDamper* damper);
    virtual void SetupAerodynamics(const VehicleData& data, VehicleAerodynamics* aerodynamics);
    virtual void SetupSuspension(const VehicleData& data, VehicleSuspension* suspension);
    virtual void SetupBrake(const VehicleData& data, VehicleBrake* brake);
    virtual void SetupTransmission(const VehicleData& data, VehicleTransmission* transmission);
    virtual void SetupEngine(const VehicleData& data, VehicleEngine* engine);
    virtual void SetupSteering(const VehicleData& data, VehicleSteering* steering);
    virtual void SetupDriverInput(const VehicleData& data, VehicleDriverInput* driverInput);
    virtual void SetupWheelCollide(btDiscreteDynamicsWorld* world, const CVehicleInstance& vehicle,
                                   CVehicleWheelCollide* wheelCollide);
    virtual void SetupTyremarks(const VehicleData& data, VehicleTyremarks* tyremarks);
};
