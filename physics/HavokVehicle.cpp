// physics/HavokVehicle.cpp
#include "platform/d3d9/D3DXMath.h"
//
// Vehicles: building one from the vehicle description of the entity's type,
// removing it, the driver input, and the chassis operations of the entity
// code and the game server.
#include "physics/Havok.h"

#include "physics/VehicleInstance.h"

CVehicleInstance* CHavok::CreateVehicle(int /*entityType*/, int /*entitySlot*/, float /*x*/, float /*y*/,
                                        float /*z*/)
{
    return nullptr;
}

void CHavok::RemoveVehicle(CVehicleInstance* /*vehicle*/)
{
}

void CHavok::SetVehicleDriverInput(CVehicleInstance* /*vehicle*/, float /*steering*/, float /*accelerator*/,
                                   bool /*handbrake*/)
{
}

void CHavok::SetVehiclePosition(CVehicleInstance* /*vehicle*/, float /*x*/, float /*y*/, float /*z*/)
{
}

void CHavok::SetVehicleLinearVelocity(CVehicleInstance* /*vehicle*/, float /*x*/, float /*y*/, float /*z*/)
{
}

void CHavok::SetVehicleVelocities(CVehicleInstance* /*vehicle*/, float /*vx*/, float /*vy*/, float /*vz*/,
                                  float /*wx*/, float /*wy*/, float /*wz*/)
{
}

void CHavok::GetVehicleVelocities(D3DXVECTOR3* /*angular*/, D3DXVECTOR3* /*linear*/,
                                  CVehicleInstance* /*vehicle*/)
{
}

void CHavok::SetVehicleRotation(CVehicleInstance* /*vehicle*/, const D3DXMATRIX& /*rotation*/)
{
}

void CHavok::SetVehicleRotationQuaternion(CVehicleInstance* /*vehicle*/, float /*x*/, float /*y*/, float /*z*/,
                                          float /*w*/)
{
}

void CHavok::ApplyVehicleImpulse(CVehicleInstance* /*vehicle*/, float /*ix*/, float /*iy*/, float /*iz*/,
                                 float /*px*/, float /*py*/, float /*pz*/, bool /*atPoint*/)
{
}

D3DXVECTOR3 CHavok::GetVehiclePosition(CVehicleInstance* /*vehicle*/)
{
    return D3DXVECTOR3();
}

D3DXQUATERNION CHavok::GetVehicleRotationQuaternion(CVehicleInstance* /*vehicle*/)
{
    return D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
}

D3DXMATRIX CHavok::GetVehicleRotationMatrix(CVehicleInstance* /*vehicle*/)
{
    return IdentityMatrix();
}
