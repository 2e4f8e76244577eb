// physics/VehicleSetup.cpp
#include "physics/VehicleSetup.h"

#include "physics/VehicleComponents.h"

CVehicleSetup::CVehicleSetup()
{
}

CVehicleSetup::~CVehicleSetup()
{
}

void CVehicleSetup::BuildVehicle(btDiscreteDynamicsWorld* /*world*/, CVehicleInstance* /*vehicle*/)
{
}

void CVehicleSetup::SetupVehicleData(btDiscreteDynamicsWorld* /*world*/, VehicleData* /*data*/)
{
}

void CVehicleSetup::SetupVelocityDamper(const VehicleData& /*data*/, VehicleVelocityDamper* /*damper*/)
{
}

void CVehicleSetup::SetupAerodynamics(const VehicleData& /*data*/, VehicleAerodynamics* /*aerodynamics*/)
{
}

void CVehicleSetup::SetupSuspension(const VehicleData& /*data*/, VehicleSuspension* /*suspension*/)
{
}

void CVehicleSetup::SetupBrake(const VehicleData& /*data*/, VehicleBrake* /*brake*/)
{
}

void CVehicleSetup::SetupTransmission(const VehicleData& /*data*/, VehicleTransmission* /*transmission*/)
{
}

void CVehicleSetup::SetupEngine(const VehicleData& /*data*/, VehicleEngine* /*engine*/)
{
}

void CVehicleSetup::SetupSteering(const VehicleData& /*data*/, VehicleSteering* /*steering*/)
{
}

void CVehicleSetup::SetupDriverInput(const VehicleData& /*data*/, VehicleDriverInput* /*driverInput*/)
{
}

void CVehicleSetup::SetupWheelCollide(btDiscreteDynamicsWorld* /*world*/, const CVehicleInstance& /*vehicle*/,
                                      CVehicleWheelCollide* /*wheelCollide*/)
{
}

void CVehicleSetup::SetupTyremarks(const VehicleData& /*data*/, VehicleTyremarks* /*tyremarks*/)
{
}

float CalculatePrimaryTransmissionRatio(float /*topSpeed*/, float /*wheelRadius*/, float /*maxEngineRPM*/,
                                        float /*topGearRatio*/)
{
    return 0.0f;
}
