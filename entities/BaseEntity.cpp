#include "engine/Console.h"
#include "entities/BaseEntity.h"
#include "platform/d3d9/D3DXMath.h"

#include "engine/CallJournal.h"
#include "entities/EntityDescription.h"
#include "entities/VehicleDefinition.h"
#include "platform/system/Random.h"
#include "world/GameWorld.h"
#include "world/GameplayEventTriggers.h"
#include "world/WeaponDefinition.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // Gives every entity a unique id for the whole run; the first is 0.
    // Constant-initialised, so entities built before main count from it too.
    int32_t g_NextUniqueID = 0;

    // A parent chain never holds more entities than the table.
    const int kMaxParentHops = 1024;

    D3DXCOLOR White()
    {
        return D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f);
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
    snprintf(m_Name, sizeof(m_Name), "%s", "No Name");
    for (int i = 0; i < kMaxBones; ++i)
        m_BoneMatrices[i] = m_BoneMatricesB[i] = m_BoneMatricesC[i] = IdentityMatrix();
    m_Box.transform = IdentityMatrix();
    m_Box.halfExtents = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
}

CBaseEntity::~CBaseEntity()
{
    RecordCall("CBaseEntity::~CBaseEntity");
}

void CBaseEntity::PrintStateToConsole()
{
}

void CBaseEntity::RenderNameTag()
{
}

void CBaseEntity::Update(int32_t /*a*/, int32_t /*b*/)
{
}

void CBaseEntity::PlaceOnGround(float /*heading*/, bool /*keepOrientation*/, bool /*water*/)
{
}

// A yaw about +y: row 0 is the heading direction, row 2 the aim axis.
void CBaseEntity::SetHeading(float degrees)
{
    m_Heading = degrees;
    const double h = degrees * 3.141592653589 / 180.0;
    const float c = static_cast<float>(cos(h));
    const float s = static_cast<float>(sin(h));
    m_matOrientation = IdentityMatrix();
    m_matOrientation(0, 0) = c;
    m_matOrientation(0, 2) = s;
    m_matOrientation(2, 0) = -s;
    m_matOrientation(2, 2) = c;
}

void CBaseEntity::SetOrientationFromDirection(D3DXVECTOR3 /*forward*/)
{
}

void CBaseEntity::SetOrientationFromAxes(D3DXVECTOR3 /*forward*/, D3DXVECTOR3 /*up*/)
{
}

void CBaseEntity::RenderHUD(uint8_t /*show*/)
{
}

void CBaseEntity::ProcessInput()
{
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

void CBaseEntity::GetWeaponRay(D3DXVECTOR3* /*origin*/, D3DXVECTOR3* /*direction*/,
                               D3DXVECTOR3* /*aimOrigin*/, D3DXVECTOR3* /*aimDirection*/)
{
}

int32_t CBaseEntity::GetPhysicsType()
{
    RecordCall("CBaseEntity::GetPhysicsType");
    return kPhysicsProp;
}

void CBaseEntity::GetJointRotation(D3DXQUATERNION* out, int32_t /*joint*/)
{
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
}

void CBaseEntity::GetJointMatrix(D3DXMATRIX* out, int32_t /*joint*/)
{
    RecordCall("CBaseEntity::GetJointMatrix");
    *out = IdentityMatrix();
}

void CBaseEntity::GetJointPosition(D3DXVECTOR3* out, int32_t /*joint*/)
{
    RecordCall("CBaseEntity::GetJointPosition");
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void CBaseEntity::GetJointOffset(D3DXVECTOR3* out, int32_t /*joint*/)
{
    RecordCall("CBaseEntity::GetJointOffset");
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

// The vehicle chassis and the character body's own body join this test
// with the physics layer's accessors for them.
bool CBaseEntity::OwnsPhysicsBody(btRigidBody* body)
{
    return body != nullptr && body == m_pRigidBody;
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
    CBaseEntity* root = this;
    for (int hop = 0; root->m_pParent != nullptr && hop < kMaxParentHops; ++hop)
        root = root->m_pParent;
    return root->m_bInView;
}

float CBaseEntity::GetRootFloatProperty()
{
    CBaseEntity* root = this;
    for (int hop = 0; root->m_pParent != nullptr && hop < kMaxParentHops; ++hop)
        root = root->m_pParent;
    return root->m_CameraDistance;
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

bool CBaseEntity::MeshRayTest(D3DXVECTOR3 /*start*/, D3DXVECTOR3 /*end*/, int32_t /*lod*/,
                              D3DXVECTOR3* /*hitPoint*/, D3DXVECTOR3* /*normal*/, int32_t* /*bone*/,
                              float* /*distance*/, int32_t* /*material*/, uint8_t /*rigid*/,
                              uint8_t /*door*/, uint8_t /*collisionGroup*/)
{
    RecordCall("CBaseEntity::MeshRayTest");
    return false;
}

void CBaseEntity::GiveWeapon(int32_t /*sourceSlot*/, int32_t /*weapon*/, bool /*log*/)
{
    RecordCall("CBaseEntity::GiveWeapon");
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
