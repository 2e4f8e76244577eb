#include "engine/Console.h"
#include "entities/BaseEntity.h"
#include "platform/d3d9/D3DXMath.h"

#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/ConsoleVariables.h"
#include "entities/EntityDescription.h"
#include "entities/EntityHud.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "physics/CharacterBody.h"
#include "physics/Havok.h"
#include "physics/VehicleInstance.h"
#include "platform/system/Random.h"
#include "world/GameWorld.h"
#include "world/GameplayEventTriggers.h"
#include "world/WeaponDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // Gives every entity a unique id for the whole run; the first is 0.
    // Constant-initialised, so entities built before main count from it too.
    int32_t g_NextUniqueID = 0;

    const float kGroundLevel = 1523.5f;
    const float kFlashWorldSpeedMin = 0.4f;
    const float kFlashWorldSpeedMax = 3.0f;

    D3DXCOLOR White()
    {
        return D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
    }

    D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
    {
        D3DXVECTOR3 out;
        D3DXVec3Normalize(&out, &v);
        return out;
    }

    D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
    {
        D3DXVECTOR3 out;
        D3DXVec3Cross(&out, &a, &b);
        return out;
    }

    // An orientation from its three axis rows; every other element is that
    // of the identity, so the translation row stays (0, 0, 0, 1).
    D3DXMATRIX MatrixFromRows(const D3DXVECTOR3& row0, const D3DXVECTOR3& row1, const D3DXVECTOR3& row2)
    {
        D3DXMATRIX m = IdentityMatrix();
        const D3DXVECTOR3* rows[3] = { &row0, &row1, &row2 };
        for (int r = 0; r < 3; ++r)
        {
            m(r, 0) = rows[r]->x;
            m(r, 1) = rows[r]->y;
            m(r, 2) = rows[r]->z;
        }
        return m;
    }

    // The yaw orientation of a heading in degrees: row 0 the heading
    // direction, row 1 up, row 2 the aim axis.
    D3DXMATRIX YawMatrix(float degrees)
    {
        const double h = degrees * 3.141592653589 / 180.0;
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        const D3DXVECTOR3 heading(static_cast<float>(cos(h)), 0.0f, static_cast<float>(sin(h)));
        const D3DXVECTOR3 row2 = Normalised(Cross(heading, up));
        const D3DXVECTOR3 row0 = Normalised(Cross(up, row2));
        return MatrixFromRows(row0, up, row2);
    }

    // A cell of the 2048 x 2048 terrain grid from a world coordinate.
    int32_t MapCell(float v)
    {
        const int32_t cell = static_cast<int32_t>(v / 25.012207f + 1024.0f + 0.5f);
        if (cell <= 0)
            return 0;
        return cell >= 2047 ? 2047 : cell;
    }
}


// The constructor draws from the shared generator in a fixed order (cash,
// random factor, sway, animation clock, random choice, random offset), so
// that a seeded run gives every entity the same values.
CBaseEntity::CBaseEntity()
    : m_UniqueID(g_NextUniqueID++),
      m_bActive(false), m_bDynamic(false), m_bInView(false), m_bUseRigidBody(false),
      m_bUseVehicle(false), m_bUseCharacterBody(false), m_bUsePartBodies(false),
      m_bStaticBody(false), m_bBeyondDrawDistance(false), m_bFadeWithDistance(false),
      m_bSelected(false), m_bWrecked(false),
      m_ID(-1), m_Side(255), m_SpawnTime(0.0), m_LifetimeMs(-1.0),
      m_LastEmberTime(0.0), m_LastFlameTime(0.0),
      m_matOrientation(IdentityMatrix()),
      m_Name{}, m_Type(0),
      m_pParent(nullptr), m_pTarget(nullptr), m_pLockedTarget(nullptr),
      m_pLink3(nullptr), m_pLink4(nullptr), m_pLink5(nullptr),
      m_CameraDistance(0.0f), m_Size(0.0f), m_Heading(0.0f), m_SpawnHeading(0.0f),
      m_bAutoControl(0), m_Team(255), m_TriggerLink(-1),
      m_LastInputTime(0.0), m_LastShotTime(0.0), m_LastActionTime(0.0),
      m_LastAttacker(-1), m_Health(100),
      m_KillTime(0.0), m_LastHitTime(0.0), m_ClassTimer(0.0),
      m_AuxAngle(0.0f), m_OpenAngle(0.0f), m_bOpen(false), m_ModelValue(1.0f),
      m_bIgnoreDamage(false), m_BuildingValue(0.0f), m_bReverseWinding(false),
      m_VisibilityCell(-1), m_bAltWeaponMode(false), m_bHorn(false), m_FadeAmount(0.0f),
      m_bRecentlyFired(false), m_ClassTimer2(0.0),
      m_pRigidBody(nullptr), m_pVehicle(nullptr), m_pCharacterBody(nullptr),
      m_ImpactDamage(0.0f), m_ImpactAttacker(-1), m_vImpactDirection(0.0f, 1.0f, 0.0f),
      m_SkidState(-1), m_SkidIntensity(0.0f),
      m_pPath(nullptr), m_PathIndex(-1), m_PathIndex2(-1), m_PathStep(1), m_PathTimers{},
      m_State(0), m_SoldierTimers{}, m_RandomFactor(1.0f),
      m_LastUseTime(0.0), m_ShotsAtTarget(0), m_TargetTime(0.0), m_ClassTimers3{}, m_vCorners{},
      m_bMayRoam(true), m_bReloading(false), m_ReloadStartTime(0.0), m_ReloadTimers{},
      m_CurrentSlot(0), m_Inventory{}, m_LightGatherTime(0.0), m_bLit(false),
      m_GridCellX(0), m_GridCellZ(0),
      m_QueryResultA(-1), m_QueryResultB(-1), m_CharacterState{}, m_bCrouching(false),
      m_VehicleDefinition(-1), m_Speed(0.0f), m_Throttle(0.0f), m_Color(White()),
      m_Sway(0.0f), m_bSwayDown(0), m_LampsAndSteering{}, m_AnimationClock(0.0),
      m_LastSkinUpdate(0.0),
      m_AnimTimeA(0.0f), m_AnimTimeB(0.0f), m_AnimIdA(0), m_AnimIdB(0),
      m_AnimSpeed(0.0f), m_AnimValue(0.0f), m_Ragdoll(-1),
      m_AnimTimers{}, m_PrevAnimA{}, m_PrevAnimB{}, m_BlendWeights{}, m_IdleTimers{},
      m_FlashLight(0.0f, 1.0f, 0.0f), m_FlashLightRemaining(0.0), m_FlashLightLast(0.0),
      m_ClassTimer3(0.0), m_bBurning(false), m_MuzzleFlashAngle(0.0f), m_MuzzleFlashScale(0.0f),
      m_TireTrackTime(0.0), m_TireTrackLinks{}, m_SuitPower(1.0f), m_ClassTimer4(0.0),
      m_Material(5), m_HeightAboveGround(0.0f), m_ClassTimer5(0.0),
      m_bFootDownA(false), m_bFootDownB(false),
      m_OpenTime(0.0), m_InteractionTime(0.0), m_InteractionKeyTime(0.0), m_PickupTime(0.0),
      m_bGPUAnimated(false), m_SeatTime(0.0), m_Seat(-1),
      m_bFollowsStreetNodes(false), m_StreetNode(-1), m_bBlocked(false), m_ClassTimer6(0.0),
      m_bRandomChoice(false), m_FleeUntil(0.0), m_pThreat(nullptr),
      m_ShirtColor(White()), m_PantsColor(White()),
      m_SpeechText{}, m_SpeechTime(0.0), m_Cash(0), m_RobbedTime(0.0)
{
    m_Cash = 25 + sys::rand() % 1000;
    m_RandomFactor = 1.0f + static_cast<float>(sys::rand() % 20) / 20.0f;
    for (InventorySlot& slot : m_Inventory)
    {
        slot.m_Weapon = kWeaponNone;
        memset(slot.m_Flags, 1, sizeof(slot.m_Flags));
    }
    m_Sway = static_cast<float>(sys::rand() % 100) / 200.0f - 1.0f;
    m_AnimationClock = static_cast<double>(sys::rand() % 100) / 10.0;
    m_bRandomChoice = (sys::rand() % 2) == 1;
    const int a = sys::rand();
    const int b = sys::rand();
    m_vRandomOffset.z = static_cast<float>(a % 32767) / 32767.0f * 14.0f - 7.0f;
    m_vRandomOffset.x = static_cast<float>(b % 32767) / 32767.0f * 14.0f - 7.0f;
    m_vRandomOffset.y = 0.0f;
    SetName("No Name");
    for (int i = 0; i < kMaxBones; ++i)
        m_BoneMatrices[i] = m_BoneMatricesB[i] = m_BoneMatricesC[i] = IdentityMatrix();
    m_Box.transform = IdentityMatrix();
    m_Box.halfExtents = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
}

CBaseEntity::~CBaseEntity()
{
}

void CBaseEntity::PrintStateToConsole()
{
    PrintEntityState("CBaseEntity", "Base");
}

void CBaseEntity::PrintEntityState(const char* className, const char* kindName)
{
    g_Console.Printf("%s::PrintStateToConsole() - %s Entity '%s' - output state ( active = %d, dynamic = %d, "
                     "renderModelID = %d, position = (%f,%f,%f)  }",
                     className, kindName, m_Name, m_bActive ? 1 : 0, m_bDynamic ? 1 : 0, m_Type, m_vPosition.x,
                     m_vPosition.y, m_vPosition.z);
}

void CBaseEntity::RenderNameTag()
{
    RenderEntityNameTag(this);
}

void CBaseEntity::Update(int32_t /*a*/, int32_t /*b*/)
{
}

// The entity stands on the ground, or on the water when asked and the water
// lies above the ground; with keepOrientation its orientation stays.
void CBaseEntity::PlaceOnGround(float heading, bool keepOrientation, bool water)
{
    m_vPosition.y = kGroundLevel;
    const int32_t waterHeight = g_EntityWorldServices.m_pfnGetWaterHeight();
    if (water && static_cast<float>(waterHeight) > kGroundLevel)
        m_vPosition.y = static_cast<float>(waterHeight);
    if (keepOrientation)
        return;
    m_matOrientation = YawMatrix(heading);
}

// A yaw about +y: row 0 is the heading direction, row 2 the aim axis. The
// physics object is not turned.
void CBaseEntity::SetHeading(float degrees)
{
    m_Heading = degrees;
    m_matOrientation = YawMatrix(degrees);
}

// The direction becomes row 0 in the ground plane's frame, as in SetHeading.
void CBaseEntity::SetOrientationFromDirection(D3DXVECTOR3 forward)
{
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 row2 = Normalised(Cross(forward, up));
    const D3DXVECTOR3 row0 = Normalised(Cross(up, row2));
    m_matOrientation = MatrixFromRows(row0, up, row2);
}

void CBaseEntity::SetOrientationFromAxes(D3DXVECTOR3 forward, D3DXVECTOR3 up)
{
    const D3DXVECTOR3 row2 = Normalised(Cross(forward, up));
    const D3DXVECTOR3 row0 = Normalised(Cross(up, row2));
    m_matOrientation = MatrixFromRows(row0, Normalised(up), row2);
}

void CBaseEntity::RenderHUD(uint8_t show)
{
    RenderEntityHUD(this, show != 0);
}

// The base entity's input is the orbit camera around it.
void CBaseEntity::ProcessInput()
{
    UpdateOrbitCamera();
}

void CBaseEntity::UseItem(int32_t /*sendToServer*/, int32_t /*reserved*/, CServer* /*server*/,
                          int32_t /*aiShot*/, float /*startX*/, float /*startY*/, float /*startZ*/,
                          float /*dirX*/, float /*dirY*/, float /*dirZ*/)
{
}

void CBaseEntity::Reload()
{
}

int32_t CBaseEntity::GetEngineRPM()
{
    return static_cast<int32_t>(fabsf(m_Throttle) * 4000.0f + 500.0f);
}

// Both rays start at the entity and run along its aim axis.
void CBaseEntity::GetWeaponRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction,
                               D3DXVECTOR3* aimOrigin, D3DXVECTOR3* aimDirection)
{
    const D3DXVECTOR3 aim = Normalised(D3DXVECTOR3(m_matOrientation(2, 0), m_matOrientation(2, 1),
                                                   m_matOrientation(2, 2)));
    if (origin)
        *origin = m_vPosition;
    if (aimOrigin)
        *aimOrigin = m_vPosition;
    if (direction)
        *direction = aim;
    if (aimDirection)
        *aimDirection = aim;
}

int32_t CBaseEntity::GetPhysicsType()
{
    return kPhysicsProp;
}

void CBaseEntity::GetJointRotation(D3DXQUATERNION* out, int32_t /*joint*/)
{
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
}

void CBaseEntity::GetJointMatrix(D3DXMATRIX* out, int32_t /*joint*/)
{
    *out = IdentityMatrix();
}

void CBaseEntity::GetJointPosition(D3DXVECTOR3* out, int32_t /*joint*/)
{
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void CBaseEntity::GetJointOffset(D3DXVECTOR3* out, int32_t /*joint*/)
{
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// The last in-use row named after the type's identifier wins. A type
// without a row is not cached, so its error comes again on the next call.
int32_t CBaseEntity::GetVehicleDefinitionIndex()
{
    if (m_VehicleDefinition != -1)
        return m_VehicleDefinition;
    const char* identifier = "";
    if (m_Type >= 0 && m_Type < static_cast<int>(g_EntityDescriptions.size()))
        identifier = g_EntityDescriptions[m_Type].Identifier.c_str();
    int found = -1;
    for (int i = 0; i < kMaxVehicleDefinitions; ++i)
    {
        if (g_VehicleDefinitions[i].InUse && strcmp(g_VehicleDefinitions[i].VehicleName, identifier) == 0)
            found = i;
    }
    if (found == -1)
    {
        g_Console.Printf(
            "ERROR! Unable to find vehicle physics definition for entity %s, using default index of 0!",
            identifier);
        return 0;
    }
    m_VehicleDefinition = found;
    return found;
}

// The vehicle counts only while a physics world exists: without one its
// chassis is gone.
bool CBaseEntity::OwnsPhysicsBody(btRigidBody* body)
{
    if (body == nullptr)
        return false;
    if (CHavok::m_pWorld != nullptr && m_pVehicle != nullptr && m_pVehicle->m_pChassis == body)
        return true;
    if (m_pCharacterBody != nullptr && m_pCharacterBody->m_pRigidBody == body)
        return true;
    return body == m_pRigidBody;
}

float CBaseEntity::GetModelScale()
{
    if (m_Type >= 0 && m_Type < static_cast<int>(g_EntityDescriptions.size()) &&
        g_EntityDescriptions[m_Type].PhysicsType == kPhysicsHuman)
        return 0.405f;
    return 0.225f;
}

bool CBaseEntity::GetRootFlag()
{
    return GetRoot()->m_bInView;
}

float CBaseEntity::GetRootFloatProperty()
{
    return GetRoot()->m_CameraDistance;
}

// A soldier's current slot is kept within 0..4 by this query.
int32_t CBaseEntity::getDisplayableCurrentWeapon()
{
    if (GetPhysicsType() != kPhysicsHuman)
        return -1;
    if (m_CurrentSlot < 0)
        m_CurrentSlot = 0;
    else if (m_CurrentSlot > 3)
        m_CurrentSlot = 4;
    const int32_t weapon = m_Inventory[m_CurrentSlot].m_Weapon;
    if (weapon < 0 || weapon >= kMaxWeapons)
        return -1;
    return g_WeaponTable[weapon].m_ViewModel;
}

int32_t CBaseEntity::GetDefaultHealth()
{
    switch (GetPhysicsType())
    {
    case kPhysicsHuman:      return 100;
    case kPhysicsTreaded:    return 2000;
    case kPhysicsWheeled:    return 1500;
    case kPhysicsHelicopter: return 5000;
    case kPhysicsWatercraft: return 2500;
    case kPhysicsMonster:    return 200;
    case kPhysicsZeppelin:   return 9000;
    default:                 return 9999;
    }
}

// ---------------------------------------------------------------------------
// Position and orientation.

// A vehicle's chassis stands the definition's model height above the
// entity's position; a rigid body stops where it is put.
void CBaseEntity::SetPosition(float x, float y, float z)
{
    m_vPosition = D3DXVECTOR3(x, y, z);
    if (m_bUseCharacterBody && m_pCharacterBody != nullptr)
    {
        CHavok::SetCharacterPosition(m_pCharacterBody, x, y, z);
    }
    else if (m_bUseVehicle && m_pVehicle != nullptr)
    {
        const float height = static_cast<float>(g_VehicleDefinitions[GetVehicleDefinitionIndex()].ModelSpawnHeight);
        CHavok::SetVehiclePosition(m_pVehicle, x, y + height, z);
    }
    else if (m_bUseRigidBody && m_pRigidBody != nullptr)
    {
        CHavok::SetBodyPosition(m_pRigidBody, x, y, z);
        CHavok::SetBodyLinearVelocity(m_pRigidBody, 0.0f, 0.0f, 0.0f);
        CHavok::AddBodyAngularVelocity(m_pRigidBody, 0.0f, 0.0f, 0.0f);
    }
}

void CBaseEntity::SetOrientationMatrix(const D3DXMATRIX& matrix)
{
    m_matOrientation = matrix;
    if (m_bUseCharacterBody && m_pCharacterBody != nullptr)
        CHavok::SetCharacterRotation(m_pCharacterBody, m_matOrientation);
    else if (m_bUseVehicle && m_pVehicle != nullptr)
        CHavok::SetVehicleRotation(m_pVehicle, m_matOrientation);
    else if (m_bUseRigidBody && m_pRigidBody != nullptr)
        CHavok::SetBodyRotation(m_matOrientation, m_pRigidBody);
}

void CBaseEntity::SetIdentityTransform()
{
    m_matOrientation = IdentityMatrix();
}

void CBaseEntity::SetSpawnImpulse(float x, float y, float z)
{
    m_vBodyImpulse = D3DXVECTOR3(x, y, z);
}

// Readers test the corners as one five-point polygon; the fifth point closes
// it, so no reader ever meets a corner that was not written.
void CBaseEntity::SetGroundCorners(const float corners[kGroundCorners][2])
{
    for (int i = 0; i < kGroundCorners; ++i)
    {
        m_vCorners[i][0] = corners[i][0];
        m_vCorners[i][1] = corners[i][1];
    }
    m_vCorners[kGroundCorners][0] = corners[0][0];
    m_vCorners[kGroundCorners][1] = corners[0][1];
}

// ---------------------------------------------------------------------------
// Physics objects.

// The character body belongs to its rigid body: removing that removes both.
void CBaseEntity::RemoveCharacterBody()
{
    if (m_pCharacterBody == nullptr)
        return;
    if (CHavok::m_pWorld != nullptr)
        CHavok::RemoveBody(m_pCharacterBody->m_pRigidBody);
    m_pCharacterBody = nullptr;
}

void CBaseEntity::RemovePartBodies()
{
    if (CHavok::m_pWorld != nullptr)
    {
        for (btRigidBody* body : m_PartBodies)
            CHavok::RemoveBody(body);
    }
    m_PartBodies.clear();
}

int32_t CBaseEntity::GetPartBodyCount()
{
    return static_cast<int32_t>(m_PartBodies.size());
}

void CBaseEntity::GetPartBodyPosition(D3DXVECTOR3* out, int32_t index)
{
    if (out == nullptr)
        return;
    if (index < 0 || index >= GetPartBodyCount() || m_PartBodies[index] == nullptr)
    {
        *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return;
    }
    *out = CHavok::GetBodyPosition(m_PartBodies[index]);
}

void CBaseEntity::DropPhysicsBody(btRigidBody* body)
{
    if (body == nullptr)
        return;
    if (m_pRigidBody == body)
        m_pRigidBody = nullptr;
    if (m_pCharacterBody != nullptr && m_pCharacterBody->m_pRigidBody == body)
        m_pCharacterBody = nullptr;
    if (m_pVehicle != nullptr && m_pVehicle->m_pChassis == body)
        m_pVehicle = nullptr;
    m_PartBodies.erase(std::remove(m_PartBodies.begin(), m_PartBodies.end(), body), m_PartBodies.end());
}

// The hook names the entity by slot and unique id, never by pointer: a body
// that outlived its entity then finds nobody to tell.
void CBaseEntity::WatchPhysicsBodies()
{
    if (CHavok::m_pWorld == nullptr || GetLiveEntity(m_ID, m_UniqueID) != this)
        return;
    void* owner = EntityRefToOwner(MakeEntityRef(this));
    CHavok::SetBodyDropCallback(m_pRigidBody, &DropEntityPhysicsBody, owner);
    if (m_pCharacterBody != nullptr)
        CHavok::SetBodyDropCallback(m_pCharacterBody->m_pRigidBody, &DropEntityPhysicsBody, owner);
    for (btRigidBody* body : m_PartBodies)
        CHavok::SetBodyDropCallback(body, &DropEntityPhysicsBody, owner);
}

// ---------------------------------------------------------------------------
// References to other entities.

// A child that follows a parent hands the target up its chain, and its own
// shot count starts again.
void CBaseEntity::SetTarget(CBaseEntity* target, uint8_t lock)
{
    const double now = GetTimerTime();
    CBaseEntity* entity = this;
    for (int depth = 0; entity != nullptr; ++depth)
    {
        if (depth > kMaxAttachmentDepth)
        {
            g_Console.Printf("Error! Attachment chain of entity %d does not end; target not passed on!", m_ID);
            return;
        }
        entity->m_pTarget = target;
        if (entity->m_pParent != nullptr)
        {
            entity->m_ShotsAtTarget = 0;
            entity->m_TargetTime = now;
        }
        if (lock == 1)
            entity->m_pLockedTarget = entity->m_pTarget;
        entity = entity->m_pParent;
    }
}

// Every pointer field, and the slots of the last attackers, so that nothing
// of this entity names the other once it is gone.
void CBaseEntity::ClearEntityLinks(CBaseEntity* other)
{
    if (other == nullptr)
        return;
    CBaseEntity** fields[] = { &m_pTarget, &m_pParent, &m_pLink3, &m_pLink4, &m_pLink5, &m_pLockedTarget,
                               &m_pThreat };
    for (CBaseEntity** field : fields)
    {
        if (*field == other)
            *field = nullptr;
    }
    if (other->m_ID >= 0 && m_LastAttacker == other->m_ID)
        m_LastAttacker = -1;
    if (other->m_ID >= 0 && m_ImpactAttacker == other->m_ID)
        m_ImpactAttacker = -1;
}

bool CBaseEntity::SetParent(CBaseEntity* parent)
{
    int depth = 1;
    for (CBaseEntity* link = parent; link != nullptr; link = link->m_pParent, ++depth)
    {
        if (link == this)
        {
            g_Console.Printf("Error! Entity %d cannot follow entity %d: the attachment would form a cycle!", m_ID,
                             parent->m_ID);
            return false;
        }
        if (depth > kMaxAttachmentDepth)
        {
            g_Console.Printf("Error! Entity %d cannot follow entity %d: the attachment chain is too long!", m_ID,
                             parent->m_ID);
            return false;
        }
    }
    m_pParent = parent;
    return true;
}

// The child keeps the parent's place and stops its riding animation.
void CBaseEntity::Detach(CBaseEntity* parent)
{
    if (parent == nullptr || m_pParent != parent)
        return;
    m_vPosition = parent->m_vPosition;
    m_matOrientation = parent->m_matOrientation;
    m_AnimIdA = 0;
    m_AnimIdB = 0;
    m_pParent = nullptr;
}

CBaseEntity* CBaseEntity::GetRoot()
{
    CBaseEntity* root = this;
    for (int depth = 0; root->m_pParent != nullptr; ++depth)
    {
        if (depth >= kMaxAttachmentDepth)
        {
            g_Console.Printf("Error! Attachment chain of entity %d does not end within %d links!", m_ID,
                             kMaxAttachmentDepth);
            break;
        }
        root = root->m_pParent;
    }
    return root;
}

// ---------------------------------------------------------------------------
// Small values of the record.

void CBaseEntity::ClearOrder()
{
    memset(m_TireTrackLinks, 0, sizeof(m_TireTrackLinks));
    m_SkidIntensity = 0.0f;
    m_SkidState = -1;
}

// The flash lasts its time in world time: the world speed, held within
// 0.4..3, shortens or lengthens it.
void CBaseEntity::SetFlashLight(float x, float y, float z, double timeMs)
{
    const float speed = std::clamp(gv_worldspeed, kFlashWorldSpeedMin, kFlashWorldSpeedMax);
    m_FlashLight = D3DXVECTOR3(x, y, z);
    m_FlashLightRemaining = timeMs / speed;
}

void CBaseEntity::AddSuitPower(float amount)
{
    m_SuitPower = std::clamp(m_SuitPower + amount, 0.0f, 1.0f);
}

void CBaseEntity::SetSpeechText(const char* text)
{
    if (text == nullptr)
    {
        g_Console.Printf("Error! No speech text given for entity %d!", m_ID);
        return;
    }
    snprintf(m_SpeechText, sizeof(m_SpeechText), "%s", text);
    m_SpeechTime = GetTimerTime();
}

const char* CBaseEntity::GetSpeechText()
{
    return m_SpeechText;
}

void CBaseEntity::SetName(const char* name)
{
    if (name == nullptr)
        return;
    snprintf(m_Name, sizeof(m_Name), "%s", name);
}

void CBaseEntity::SetColor(float red, float green, float blue, float alpha)
{
    m_Color = D3DXCOLOR(red, green, blue, alpha);
}

void CBaseEntity::GetClothingColors(D3DXCOLOR* shirt, D3DXCOLOR* pants)
{
    if (shirt != nullptr)
        *shirt = m_ShirtColor;
    if (pants != nullptr)
        *pants = m_PantsColor;
}

void CBaseEntity::SetClothingColors(const D3DXCOLOR& shirt, const D3DXCOLOR& pants)
{
    m_ShirtColor = shirt;
    m_PantsColor = pants;
}

int8_t CBaseEntity::GetCurrentInventorySlot()
{
    if (m_CurrentSlot <= 0)
        return 0;
    return m_CurrentSlot >= 7 ? 7 : m_CurrentSlot;
}

// The seat row is the only link between an entity and its vehicle.
bool CBaseEntity::IsInVehicle()
{
    return m_Seat != -1;
}

void CBaseEntity::GetMapCell(int32_t* column, int32_t* row)
{
    if (column != nullptr)
        *column = MapCell(m_vPosition.x);
    if (row != nullptr)
        *row = MapCell(m_vPosition.z);
}

// The engine keeps the camera position negated.
void CBaseEntity::UpdateCameraDistance()
{
    const D3DXVECTOR3 camera = -g_Engine.m_vViewPosition;
    const D3DXVECTOR3 offset = m_vPosition - camera;
    m_CameraDistance = D3DXVec3Length(&offset);
}

// The x cell selects the row of the map, the z cell the byte in it; the
// world square spans -25600..25600 in cells of 25.012207 units.
uint8_t GetEntityCellFlag(CBaseEntity* entity)
{
    if (entity->m_Type == 41)
        return 1;
    auto cell = [](float v) {
        int c = static_cast<int>((v + 25600.0f) / 25.012207f);
        if (c < 1)
            return 0;
        return c > kCellMapSize - 1 ? kCellMapSize - 1 : c;
    };
    return g_GameWorld.m_CellMap[cell(entity->m_vPosition.x)][cell(entity->m_vPosition.z)];
}

void DropEntityPhysicsBody(btRigidBody* body, void* owner)
{
    CBaseEntity* entity = ResolveEntityRef(EntityRefFromOwner(owner));
    if (entity != nullptr)
        entity->DropPhysicsBody(body);
}
