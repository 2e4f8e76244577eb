// physics/HavokVehicle.cpp
//
// Vehicles: building one from the vehicle description of the entity's type,
// removing it, the driver input, and the chassis operations of the entity
// code and the game server.
#include "engine/Console.h"
#include "physics/Havok.h"

#include "models/D3DSkinnedMesh.h"
#include "physics/PhysicsBodyOwner.h"
#include "physics/PhysicsContactListener.h"
#include "physics/VehicleInstance.h"
#include "physics/VehicleReadBack.h"
#include "physics/VehicleSetup.h"
#include "physics/VehicleTuning.h"
#include "platform/d3d9/D3DXMath.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace
{
    // CreateVehicle returns null, with no message, for an entity type listed here.
    const int   kNoVehicleTypes[] = { 183, 184 };
    // Passed to the hull builder as the collision margin of the chassis hull.
    const float kChassisConvexRadius = 0.05f;
    // Scales both the model's vertex positions for the hull and the inertia box half extents in
    // BuildVehicleOnChassis.
    const float kChassisScale = 0.225f;

    // The chassis hull shifted so that the body's origin is the centre of
    // mass; it deletes the hull with itself.
    class CChassisShape : public btCompoundShape
    {
    public:
        // The single child sits at minus the centre of mass, and BuildVehicleOnChassis places the
        // body at the spawn point plus the centre of mass, so the hull's model origin lands on the
        // spawn point: centre of mass (0, 0.5, 0) at spawn (10, 0, 20) puts the body origin at
        // (10, 0.5, 20) and the hull origin at (10, 0, 20).
        CChassisShape(btConvexShape* hull, const btVector3& centerOfMass) : btCompoundShape(false, 1), m_pHull(hull)
        {
            addChildShape(btTransform(btQuaternion::getIdentity(), -centerOfMass), hull);
        }
        // btCompoundShape does not delete its children, so the hull is freed here, when the owning
        // body deletes this shape.
        ~CChassisShape() override { delete m_pHull; }

    private:
        btConvexShape* m_pHull;
    };

    // A world reset deletes the chassis with its vehicle: the entity forgets it.
    void DropVehicle(btRigidBody* /*body*/, void* owner)
    {
        // The owner pointer is the vehicle registered with SetBodyDropCallback in
        // BuildVehicleOnChassis.
        CVehicleInstance* vehicle = static_cast<CVehicleInstance*>(owner);
        const int slot = vehicle->m_EntitySlot;
        // The service is optional, and a slot outside the owner table is never passed on.
        if (slot >= 0 && slot < kPhysicsOwnerSlots && g_PhysicsOwnerServices.m_pfnForgetVehicle != nullptr)
            g_PhysicsOwnerServices.m_pfnForgetVehicle(slot, vehicle);
    }

    bool HasChassis(const CVehicleInstance* vehicle)
    {
        return vehicle != nullptr && vehicle->m_pChassis != nullptr;
    }

    btQuaternion RotationOfMatrix(const D3DXMATRIX& rotation)
    {
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &rotation);
        btQuaternion value(q.x, q.y, q.z, q.w);
        // A zero-length quaternion cannot be normalized, so it becomes the identity rotation
        // instead.
        return value.length2() > 1e-12f ? value.normalized() : btQuaternion::getIdentity();
    }

    void SetChassisRotation(CVehicleInstance* vehicle, const btQuaternion& rotation)
    {
        // Only the rotation changes; the chassis keeps its current origin.
        btTransform transform = vehicle->GetChassisTransform();
        transform.setRotation(rotation);
        vehicle->SetChassisTransform(transform);
    }

    // A description the vehicle can be built from: 1 to 6 gears, 1 to 16 wheels.
    bool IsBuildableDefinition(const VehicleDefinition& definition, int entitySlot)
    {
        // Both counts are checked against the engine's limits before any body is created, so a bad
        // description logs an error and builds nothing.
        if (definition.TransmissionNumGears < 1 || definition.TransmissionNumGears > kMaxVehicleGears)
        {
            g_Console.Printf("Error! Vehicle description '%s' has %d gears (1 to %d allowed) for entity "
                                      "ID #%d",
                                      definition.VehicleName, definition.TransmissionNumGears, kMaxVehicleGears,
                                      entitySlot);
            return false;
        }
        if (definition.ChassisNumWheels < 1 || definition.ChassisNumWheels > kMaxVehicleWheels)
        {
            g_Console.Printf("Error! Vehicle description '%s' has %d wheels (1 to %d allowed) for entity "
                                      "ID #%d",
                                      definition.VehicleName, definition.ChassisNumWheels, kMaxVehicleWheels,
                                      entitySlot);
            return false;
        }
        return true;
    }
}

// The checks run in order: a known owner for the slot, a type that is not excluded, a world, a
// description that passes IsBuildableDefinition, and a LOD-0 model for the type. A null identifier
// is only used in messages, as an empty string.
CVehicleInstance* CHavok::CreateVehicle(const VehicleDefinition* definition, const char* identifier, int entityType,
                                        int entitySlot, float x, float y, float z)
{
    PhysicsBodyOwner owner;
    if (!GetPhysicsBodyOwner(entitySlot, &owner))
        return nullptr;
    if (std::find(std::begin(kNoVehicleTypes), std::end(kNoVehicleTypes), entityType) != std::end(kNoVehicleTypes))
        return nullptr;
    if (m_pWorld == nullptr)
        return nullptr;
    if (identifier == nullptr)
        identifier = "";
    if (definition == nullptr)
    {
        g_Console.Printf("Error! Unable to find vehicle physics description for entity ID #%d '%s'",
                                  entitySlot, identifier);
        return nullptr;
    }
    if (!IsBuildableDefinition(*definition, entitySlot))
        return nullptr;
    if (entityType >= kMaxEntityModels || pEntityModels[entityType][0] == nullptr)
    {
        g_Console.Printf("Error! No chassis model for vehicle entity ID #%d '%s'", entitySlot, identifier);
        return nullptr;
    }
    // Bone -1 takes every collision vertex of the model, and the scale is applied on all three
    // axes. The builder logs its own error before returning null.
    btConvexShape* hull = CreateModelConvexShape(entityType, kChassisConvexRadius, -1, kChassisScale, kChassisScale,
                                                 kChassisScale);
    if (hull == nullptr)
    {
        g_Console.Printf("Error! No chassis shape for vehicle entity ID #%d '%s'", entitySlot, identifier);
        return nullptr;
    }
    // From here the hull belongs to BuildVehicleOnChassis.
    return BuildVehicleOnChassis(*definition, hull, entityType, entitySlot, x, y, z);
}

CVehicleInstance* CHavok::BuildVehicleOnChassis(const VehicleDefinition& definition, btConvexShape* hull,
                                                int entityType, int entitySlot, float x, float y, float z)
{
    // Deleting the hull on this early return means callers never free it themselves.
    if (m_pWorld == nullptr || hull == nullptr)
    {
        delete hull;
        return nullptr;
    }
    // The member points at this local copy only while the call runs, so code reached from here can
    // read the description. It is cleared on both later return paths so that it never outlives the
    // copy.
    const VehicleDefinition copy = definition;
    m_pCurrentVehicleDefinition = &copy;
    const btVector3 centerOfMass(static_cast<float>(copy.ChassisCenterOfMass[0]),
                                 static_cast<float>(copy.ChassisCenterOfMass[1]),
                                 static_cast<float>(copy.ChassisCenterOfMass[2]));
    // A zero or negative mass is raised to 0.001, so the chassis stays a dynamic body.
    const float mass = std::max(static_cast<float>(copy.ChassisMass), 0.001f);
    btVector3 inertia;
    // The inertia comes from a box, not from the hull: half extents (2, 1, 4) in the description
    // become (0.45, 0.225, 0.9) after scaling.
    btBoxShape box(btVector3(static_cast<float>(copy.InertiaTensorHalfExtents[0]),
                             static_cast<float>(copy.InertiaTensorHalfExtents[1]),
                             static_cast<float>(copy.InertiaTensorHalfExtents[2])) * kChassisScale);
    box.calculateLocalInertia(mass, inertia);

    PhysicsBodySettings settings;
    settings.m_pShape = new CChassisShape(hull, centerOfMass);
    settings.m_bOwnsShape = true;
    settings.m_Motion = PhysicsMotion::Dynamic;
    settings.m_Mass = mass;
    // If the box gives zero inertia (zero half extents), each axis falls back to the mass itself.
    settings.m_LocalInertia = inertia.isZero() ? btVector3(1.0f, 1.0f, 1.0f) * mass : inertia;
    settings.m_Layer = kLayerVehicle;
    settings.m_Name = kBodyNameVehicle;
    // This offset matches the child shape's minus-centre-of-mass offset in CChassisShape.
    settings.m_Position = btVector3(x, y, z) + centerOfMass;
    settings.m_Friction = static_cast<float>(copy.ChassisFriction);
    // A parked chassis never sleeps, so the driver input and the action keep acting on it.
    settings.m_bNeverDeactivate = true;
    btRigidBody* chassis = CreateBody(settings);
    if (chassis == nullptr)
    {
        m_pCurrentVehicleDefinition = nullptr;
        return nullptr;
    }
    // The vehicle fields are filled before the setup builds on it. The action and the drop
    // callback are attached afterwards, so a world reset reaches DropVehicle.
    CVehicleInstance* vehicle = new CVehicleInstance(chassis);
    vehicle->m_CenterOfMass = D3DXVECTOR3(centerOfMass.x(), centerOfMass.y(), centerOfMass.z());
    vehicle->m_EntitySlot = entitySlot;
    CVehicleSetup setup;
    setup.BuildVehicle(m_pWorld, vehicle);
    AttachBodyAction(chassis, vehicle);
    SetBodyDropCallback(chassis, &DropVehicle, vehicle);

    // A new vehicle starts with a default read-back record in its slot.
    if (entitySlot >= 0 && entitySlot < kPhysicsOwnerSlots)
        g_VehicleReadBack[entitySlot] = VehicleReadBack();
    PhysicsBodyOwner owner;
    if (GetPhysicsBodyOwner(entitySlot, &owner))
    {
        // When the slot has an owner, this transform replaces the spawn one. It uses the owner's
        // orientation and a height of SpawnHeightOffset plus kGroundHeight; the y argument plays
        // no part in it.
        btTransform transform(RotationOfMatrix(owner.m_Orientation),
                              btVector3(x, static_cast<float>(copy.SpawnHeightOffset) + kGroundHeight, z));
        vehicle->SetChassisTransform(transform);
    }
    // The listener is tagged with the entity type and slot of this chassis.
    CPhysicsContactListener* listener = new CPhysicsContactListener(chassis);
    listener->m_nEntityType = entityType;
    listener->m_nEntityIndex = entitySlot;
    m_pCurrentVehicleDefinition = nullptr;
    return vehicle;
}

void CHavok::RemoveVehicle(CVehicleInstance* vehicle)
{
    // A null vehicle, or one without a chassis, is ignored.
    if (!HasChassis(vehicle))
        return;
    // The chassis owns its vehicle: both go together.
    RemoveBody(vehicle->m_pChassis);
}

void CHavok::SetVehicleDriverInput(CVehicleInstance* vehicle, float steering, float accelerator, bool handbrake)
{
    if (m_pWorld == nullptr || vehicle == nullptr)
        return;
    // Steering goes to the X axis and the accelerator to the Y axis. The reverse button is always
    // reported as released.
    vehicle->m_DriverStatus.m_PositionX = steering;
    vehicle->m_DriverStatus.m_PositionY = accelerator;
    vehicle->m_DriverStatus.m_HandbrakeButtonPressed = handbrake;
    vehicle->m_DriverStatus.m_ReverseButtonPressed = false;
}

void CHavok::SetVehiclePosition(CVehicleInstance* vehicle, float x, float y, float z)
{
    if (m_pWorld == nullptr || !HasChassis(vehicle))
        return;
    // Only the origin is replaced; the rotation is kept.
    btTransform transform = vehicle->GetChassisTransform();
    transform.setOrigin(btVector3(x, y, z));
    vehicle->SetChassisTransform(transform);
}

void CHavok::SetVehicleLinearVelocity(CVehicleInstance* vehicle, float x, float y, float z)
{
    if (!HasChassis(vehicle))
        return;
    vehicle->m_pChassis->setLinearVelocity(btVector3(x, y, z));
    // Waking the body makes the new velocity take effect even if it was asleep.
    vehicle->m_pChassis->activate(true);
}

void CHavok::SetVehicleVelocities(CVehicleInstance* vehicle, float vx, float vy, float vz, float wx, float wy,
                                  float wz)
{
    // Both velocities are overwritten at once, and the body is woken.
    if (m_pWorld == nullptr || !HasChassis(vehicle))
        return;
    vehicle->m_pChassis->setLinearVelocity(btVector3(vx, vy, vz));
    vehicle->m_pChassis->setAngularVelocity(btVector3(wx, wy, wz));
    vehicle->m_pChassis->activate(true);
}

void CHavok::GetVehicleVelocities(D3DXVECTOR3* angular, D3DXVECTOR3* linear, CVehicleInstance* vehicle)
{
    // With no world or chassis, both outputs are left untouched. Either output pointer may be
    // null.
    if (m_pWorld == nullptr || !HasChassis(vehicle))
        return;
    const btVector3& w = vehicle->m_pChassis->getAngularVelocity();
    const btVector3& v = vehicle->m_pChassis->getLinearVelocity();
    if (angular != nullptr)
        *angular = D3DXVECTOR3(w.x(), w.y(), w.z());
    if (linear != nullptr)
        *linear = D3DXVECTOR3(v.x(), v.y(), v.z());
}

void CHavok::SetVehicleRotation(CVehicleInstance* vehicle, const D3DXMATRIX& rotation)
{
    if (m_pWorld == nullptr || !HasChassis(vehicle))
        return;
    SetChassisRotation(vehicle, RotationOfMatrix(rotation));
}

void CHavok::SetVehicleRotationQuaternion(CVehicleInstance* vehicle, float x, float y, float z, float w)
{
    if (m_pWorld == nullptr || !HasChassis(vehicle))
        return;
    btQuaternion rotation(x, y, z, w);
    SetChassisRotation(vehicle, rotation.length2() > 1e-12f ? rotation.normalized() : btQuaternion::getIdentity());
}

void CHavok::ApplyVehicleImpulse(CVehicleInstance* vehicle, float ix, float iy, float iz, float px, float py,
                                 float pz, bool atPoint)
{
    if (!HasChassis(vehicle))
        return;
    btRigidBody* chassis = vehicle->m_pChassis;
    const btVector3 impulse(ix, iy, iz);
    // The point is made relative to the world centre of mass: point (5, 1, 0) with the centre at
    // (4, 1, 0) applies the impulse at (1, 0, 0), which adds spin as well as speed.
    if (atPoint)
        chassis->applyImpulse(impulse, btVector3(px, py, pz) - chassis->getCenterOfMassPosition());
    else
        chassis->applyCentralImpulse(impulse);
    chassis->activate(true);
}

D3DXVECTOR3 CHavok::GetVehiclePosition(CVehicleInstance* vehicle)
{
    // A missing world or chassis reads as the world origin.
    if (m_pWorld == nullptr || !HasChassis(vehicle))
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const btVector3 origin = vehicle->GetChassisTransform().getOrigin();
    return D3DXVECTOR3(origin.x(), origin.y(), origin.z());
}

D3DXQUATERNION CHavok::GetVehicleRotationQuaternion(CVehicleInstance* vehicle)
{
    // A missing chassis reads as the identity quaternion (w = 1).
    if (m_pWorld == nullptr || !HasChassis(vehicle))
        return D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    const btQuaternion q = vehicle->m_pChassis->getWorldTransform().getRotation();
    return D3DXQUATERNION(q.x(), q.y(), q.z(), q.w());
}

D3DXMATRIX CHavok::GetVehicleRotationMatrix(CVehicleInstance* vehicle)
{
    if (m_pWorld == nullptr || !HasChassis(vehicle))
        return IdentityMatrix();
    // The matrix is built from the quaternion getter, so both report the same rotation.
    const D3DXQUATERNION q = GetVehicleRotationQuaternion(vehicle);
    D3DXMATRIX matrix;
    D3DXMatrixRotationQuaternion(&matrix, &q);
    return matrix;
}
