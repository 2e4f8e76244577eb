// entities/BaseEntity.h
//
// CBaseEntity is the record and the base class of every object in the game
// world: soldiers and civilians, vehicles, buildings, props, monsters. One
// instance lives in each occupied slot of the 1024-slot entity table
// (entities/EntityTable.h); the slot is the entity's identity everywhere
// (m_ID always equals it), slots 0 to 917 being shared with a game server and
// 918 to 1023 local.
//
// The class is one large fixed record: every field that any kind of entity
// needs (physics objects, inventory, animation state, path, seat, cash) is
// declared here, and the derived classes differ in their overrides of the
// eighteen virtual operations and a few fields of their own. GetPhysicsType
// is the class code that code everywhere branches on: 0 building, 1 prop,
// 2 soldier, 3 treaded (every vehicle of the description files), 4 wheeled,
// 5 helicopter, 6 aeroplane, 7 watercraft, 8 monster, 9 zeppelin.
//
// Ownership: the entity table owns each entity; the removal routine releases
// the physics objects and the path before it destroys the entity. Physics
// handles and the path are owned by the entity; the entity pointers
// (parent, targets, links, threat) are not. A temporary entity built on the
// stack (a building tested by the picking code) owns nothing else and is
// destroyed after use.
//
// References: an entity pointer in another entity never outlives its
// target: removing an entity clears every pointer field of every other
// entity that names it (ClearEntityLinks). Code that keeps an entity by slot
// number beyond the frame keeps an EntityRef (entities/EntityTable.h), whose
// unique id tells a reused slot from the entity it was taken for.
//
// Attachment: m_pParent chains are set through SetParent, which refuses a
// parent that would close a cycle or make the chain deeper than
// kMaxAttachmentDepth; every walk up a chain stops at that depth.
//
// Physics bodies: the physics layer may delete a body behind its owner's back
// (a world reset, a body that left the world box). It then tells the owner
// through the body's drop hook; WatchPhysicsBodies hangs the entity's own
// hook (DropPhysicsBody) on every body it holds, so that no handle is kept
// past its body.
//
// Positions are world units (6 units = 1 m, ground level 1523.5); times are
// milliseconds of the engine timer held as doubles.
//
// Threads: main thread only. Every change to a physics object is made under
// the physics world's lock.
#pragma once

#include "Common/VEZA/Extrapolator.h"

#include "engine/OrientedBox.h"
#include "entities/GeometryTests.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <vector>

class btRigidBody;
class CCharacterBody;
class CServer;
class CVehicleInstance;
struct EntityPath;
struct GameplayInteraction;

const int kMaxBones = 36;
const int kInventorySlots = 8;
const int kEntityNameLength = 128;
const int kSpeechTextLength = 64;
const int kEmitterPoints = 20;
const int kMaxTireTrackWheels = 16;
const int kMaxDamageRecords = 64;
const int kMaxAttachmentDepth = 16;   // entities in one m_pParent chain below the root

// Physics type codes (GetPhysicsType).
const int kPhysicsBuilding = 0;
const int kPhysicsProp = 1;
const int kPhysicsHuman = 2;
const int kPhysicsTreaded = 3;
const int kPhysicsWheeled = 4;
const int kPhysicsHelicopter = 5;
const int kPhysicsAirplane = 6;
const int kPhysicsWatercraft = 7;
const int kPhysicsMonster = 8;
const int kPhysicsZeppelin = 9;

const int kStateDead = 6;   // m_State of a dead entity

// One weapon slot of an inventory. The weapon is a row of the weapon table;
// row 10 is the empty hand.
struct InventorySlot
{
    int32_t m_Weapon;
    int32_t m_Clip;
    int32_t m_Reserve;
    uint8_t m_Flags[32];   // the first selects the weapon's own stance animations
};

// One entry of an entity's damage history (in memory only).
struct DamageRecord
{
    double  m_Time;
    int32_t m_Damage;        // absolute value
    int32_t m_HitLocation;   // body part index
    float   m_Distance;      // from the attacker, 9999 when there is none
    char    m_Text[132];
};

// The character body's movement state, filled by the physics step.
struct CharacterMovementState
{
    double      m_FallTime;
    int32_t     m_ControllerState;   // 0 ground, 1 jumping, 2 air, 3 climbing, 4 flying, 5 swimming
    D3DXVECTOR3 m_vLinearVelocity;
};

// The previous animation of one channel, kept for the cross-fade.
struct PreviousAnimation
{
    float   m_Time;
    int32_t m_Id;
    double  m_Start;
};

// The soldier's ragdoll settling sample.
struct AnimationTimers
{
    double      m_SampleTime;
    D3DXVECTOR3 m_vSamplePosition;
};

// The soldier's idle-voice timers.
struct IdleTimers
{
    double  m_IdleMs;        // milliseconds spent idle
    double  m_ChoiceTime;    // when the last idle animation was chosen
    int32_t m_ChoiceId;
};

class CBaseEntity
{
public:
    CBaseEntity();
    virtual ~CBaseEntity();

    // The eighteen virtual operations, in their slot order.
    virtual void PrintStateToConsole();
    virtual void RenderNameTag();
    virtual void Update(int32_t a, int32_t b);                 // the entity pass gives 0, 0
    virtual void PlaceOnGround(float heading, bool keepOrientation, bool water);
    virtual void SetHeading(float degrees);                    // rebuilds the yaw of m_matOrientation
    virtual void SetOrientationFromDirection(D3DXVECTOR3 forward);
    virtual void SetOrientationFromAxes(D3DXVECTOR3 forward, D3DXVECTOR3 up);
    virtual void RenderHUD(uint8_t show);
    virtual void ProcessInput();
    virtual void UseItem(int32_t sendToServer, int32_t reserved, CServer* server, int32_t aiShot,
                         float startX, float startY, float startZ, float dirX, float dirY, float dirZ);
    virtual void Reload();
    virtual int32_t GetEngineRPM();
    virtual void GetWeaponRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction,
                              D3DXVECTOR3* aimOrigin, D3DXVECTOR3* aimDirection);
    virtual int32_t GetPhysicsType();
    virtual void GetJointRotation(D3DXQUATERNION* out, int32_t joint);
    virtual void GetJointMatrix(D3DXMATRIX* out, int32_t joint);      // a treaded vehicle's wheel matrix
    virtual void GetJointPosition(D3DXVECTOR3* out, int32_t joint);   // a treaded vehicle's wheel position
    virtual void GetJointOffset(D3DXVECTOR3* out, int32_t joint);     // a treaded vehicle's suspension offset

    // The shared per-frame update: follows the parent, camera distance, grid
    // cell, bounding box, drawing decision, doors, timers and physics objects.
    void UpdateCommon();

    // Builds a path to the goal and installs it: method 0 through the
    // navigation mesh, 1 along the road grid. 1 done or unchanged, -1 none.
    int32_t SetPath(D3DXVECTOR3 goal, uint8_t roadFlag, int32_t method);

    // The row of the vehicle table whose name is the type's identifier
    // (cached); 0 with an error line when there is none.
    int32_t GetVehicleDefinitionIndex();
    bool    OwnsPhysicsBody(btRigidBody* body);
    float   GetModelScale();            // 0.405 for humans, else 0.225

    // Gathers a physics impact for the next frame; nothing while seated.
    void AddImpactDamage(float amount, float dx, float dy, float dz, int32_t attacker);
    void ApplyDamage(int32_t damage, int32_t attacker, D3DXVECTOR3 hitDirection, uint8_t hitLocation,
                     uint8_t impulse, float strengthC, float strengthD);

    // The root of the attachment chain: its drawing flag and camera distance.
    bool  GetRootFlag();
    float GetRootFloatProperty();

    // The displayed model type of the held weapon; -1 for none or a non-human.
    int32_t getDisplayableCurrentWeapon();

    // True when the segment meets the entity's render mesh; the outputs that
    // are given are written only for a hit.
    bool MeshRayTest(D3DXVECTOR3 start, D3DXVECTOR3 end, int32_t lod, D3DXVECTOR3* hitPoint,
                     D3DXVECTOR3* normal, int32_t* bone, float* distance, int32_t* material,
                     uint8_t rigid, uint8_t door, uint8_t collisionGroup);

    // The sphere of the model radius around the entity (raised by the radius
    // for humans) against the ray.
    bool RaySphereTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
    // The model the ray test and the bones use (entities/EntityMeshTest.h).
    int32_t GetMeshModelType();
    // The box of UpdateBoundingBox: a human's box of its height, else the
    // model's box posed by bone 0; ±1 around the position without a model.
    void BuildBoundingBox();
    // World positions of a bone (the position for a bone outside 0..35), of
    // a point in bone 15's space and of a point in any bone's space.
    D3DXVECTOR3* GetBoneWorldPosition(D3DXVECTOR3* out, int32_t bone);
    D3DXVECTOR3* GetHandBonePoint(D3DXVECTOR3* out, float x, float y, float z);
    D3DXVECTOR3* GetBonePoint(D3DXVECTOR3* out, int32_t bone, const D3DXVECTOR3& point);
    // The ids and times of both animation channels as the network sets them.
    void SetAnimationState(int32_t idB, float timeA, float timeB, int32_t idA);
    double AnimationClockWithin(int32_t animation);   // the clock modulo the animation's length

    // Fills slot 0 with the weapon (ids 11 to 19; 10 empties it), its
    // ammunition from the table or from the entity in the source slot.
    void GiveWeapon(int32_t sourceSlot, int32_t weapon, bool log);

    // Start health by class: soldier 100, treaded 2000, wheeled 1500,
    // helicopter 5000, watercraft 2500, monster 200, zeppelin 9000, else 9999.
    int32_t GetDefaultHealth();
    bool    SpendCash(int32_t amount);   // false, and nothing spent, when m_Cash is short
    // The state line of PrintStateToConsole, with the class's own names.
    void    PrintEntityState(const char* className, const char* kindName);

    // Position and orientation, handed on to the physics object that carries
    // the entity: its character body, else its vehicle, else its rigid body
    // (each only while its flag is set and it exists).
    void SetPosition(float x, float y, float z);
    void SetOrientationMatrix(const D3DXMATRIX& matrix);
    void SetIdentityTransform();                    // the orientation becomes the identity
    void SetSpawnImpulse(float x, float y, float z);   // start velocity of the next rigid body
    // The x and z of the four ground corners; the fifth point repeats the
    // first, so the corners always form a closed five-point polygon.
    void SetGroundCorners(const float corners[kGroundCorners][2]);

    // Physics objects the entity holds. Without a physics world the removals
    // only forget the handles: the world took its bodies with it.
    void RemoveCharacterBody();
    void RemovePartBodies();
    int32_t GetPartBodyCount();
    void GetPartBodyPosition(D3DXVECTOR3* out, int32_t index);   // zero outside the list
    // Forgets every handle that holds the body (rigid body, vehicle chassis,
    // character body, part body); the physics layer deletes it right after.
    void DropPhysicsBody(btRigidBody* body);
    // Hangs DropPhysicsBody on every body the entity holds but the vehicle
    // chassis, whose drop the physics layer handles itself.
    void WatchPhysicsBodies();

    // References to other entities.
    void SetTarget(CBaseEntity* target, uint8_t lock);   // also on the parent chain
    void ClearEntityLinks(CBaseEntity* other);            // every pointer field naming it
    // Attaches to the parent (null detaches); false with an error line when
    // the parent would close a cycle or the chain would grow too deep.
    bool SetParent(CBaseEntity* parent);
    void Detach(CBaseEntity* parent);                     // only from that parent
    CBaseEntity* GetRoot();                               // the top of the m_pParent chain

    void ClearOrder();   // no tyre track joins the old place and the new
    void SetFlashLight(float x, float y, float z, double timeMs);
    void AddSuitPower(float amount);
    void SetSpeechText(const char* text);
    const char* GetSpeechText();
    void SetName(const char* name);                       // null changes nothing
    void SetColor(float red, float green, float blue, float alpha);
    void GetClothingColors(D3DXCOLOR* shirt, D3DXCOLOR* pants);
    void SetClothingColors(const D3DXCOLOR& shirt, const D3DXCOLOR& pants);
    int8_t GetCurrentInventorySlot();                     // 0..7
    bool IsInVehicle();                                   // it holds a vehicle seat
    void GetMapCell(int32_t* column, int32_t* row);       // cell of the 2048 x 2048 terrain grid
    void UpdateCameraDistance();

    // Fields, in record order.
    int32_t                m_UniqueID;          // never reused during the run
    bool                   m_bActive;
    bool                   m_bDynamic;
    bool                   m_bInView;           // drawn this frame
    bool                   m_bUseRigidBody;
    bool                   m_bUseVehicle;
    bool                   m_bUseCharacterBody;
    bool                   m_bUsePartBodies;
    bool                   m_bStaticBody;
    bool                   m_bBeyondDrawDistance;
    bool                   m_bFadeWithDistance;
    bool                   m_bSelected;         // in the strategy view
    bool                   m_bWrecked;
    int32_t                m_ID;                // the entity's own slot, -1 unassigned
    uint8_t                m_Side;              // strategy side, 255 none
    double                 m_SpawnTime;
    double                 m_LifetimeMs;        // -1 none
    double                 m_LastEmberTime;
    double                 m_LastFlameTime;
    D3DXVECTOR3            m_vSpawnPosition;
    D3DXVECTOR3            m_vPosition;
    D3DXVECTOR3            m_vMoveVelocity;
    D3DXMATRIX             m_matOrientation;    // rows 0 to 2 the axes; no translation
    char                   m_Name[kEntityNameLength];
    int16_t                m_Type;              // entity description index, -1 none
    CBaseEntity*           m_pParent;           // the entity this one follows
    CBaseEntity*           m_pTarget;
    CBaseEntity*           m_pLockedTarget;
    CBaseEntity*           m_pLink3;
    CBaseEntity*           m_pLink4;
    CBaseEntity*           m_pLink5;
    float                  m_CameraDistance;
    float                  m_Size;              // model radius
    float                  m_Heading;           // degrees
    float                  m_SpawnHeading;
    uint8_t                m_bAutoControl;
    uint8_t                m_Team;              // 255 none
    int32_t                m_TriggerLink;
    double                 m_LastInputTime;
    double                 m_LastShotTime;
    double                 m_LastActionTime;
    int32_t                m_LastAttacker;
    int32_t                m_Health;
    D3DXVECTOR3            m_vKillPosition;
    double                 m_KillTime;
    double                 m_LastHitTime;
    double                 m_ClassTimer;
    float                  m_AuxAngle;          // rotor, propeller or barrel spin
    float                  m_OpenAngle;         // door or hatch, radians
    bool                   m_bOpen;
    float                  m_ModelValue;
    bool                   m_bIgnoreDamage;
    float                  m_BuildingValue;
    bool                   m_bReverseWinding;
    int32_t                m_VisibilityCell;    // -1 none
    bool                   m_bAltWeaponMode;
    bool                   m_bHorn;
    float                  m_FadeAmount;
    bool                   m_bRecentlyFired;
    double                 m_ClassTimer2;
    btRigidBody*           m_pRigidBody;
    CVehicleInstance*      m_pVehicle;
    CCharacterBody*        m_pCharacterBody;
    float                  m_ImpactDamage;      // gathered since the last frame
    int32_t                m_ImpactAttacker;    // -1 none
    D3DXVECTOR3            m_vImpactDirection;
    D3DXVECTOR3            m_vPendingImpulse;
    D3DXVECTOR3            m_vBodyImpulse;
    int32_t                m_SkidState;         // 1 while a wheel skids, else -1
    float                  m_SkidIntensity;
    EntityPath*            m_pPath;
    int32_t                m_PathIndex;
    int32_t                m_PathIndex2;
    D3DXVECTOR3            m_vPathStart;
    D3DXVECTOR3            m_vPathGoal;
    uint8_t                m_PathStep;
    double                 m_PathTimers[3];
    int32_t                m_State;             // kStateDead when dead
    double                 m_SoldierTimers[5];
    float                  m_RandomFactor;      // 1.0 to 1.95
    double                 m_LastUseTime;
    int32_t                m_ShotsAtTarget;
    double                 m_TargetTime;
    double                 m_ClassTimers3[2];
    float                  m_vCorners[kGroundCorners + 1][2];   // x and z of the ground corners, closed
    bool                   m_bMayRoam;
    bool                   m_bReloading;
    double                 m_ReloadStartTime;
    double                 m_ReloadTimers[2];
    int8_t                 m_CurrentSlot;
    InventorySlot          m_Inventory[kInventorySlots];
    double                 m_LightGatherTime;
    bool                   m_bLit;
    int32_t                m_GridCellX;         // broadphase cell
    int32_t                m_GridCellZ;
    OrientedBox            m_Box;
    int32_t                m_QueryResultA;
    int32_t                m_QueryResultB;
    CharacterMovementState m_CharacterState;
    bool                   m_bCrouching;
    int32_t                m_VehicleDefinition; // cached row, -1 none
    float                  m_Speed;
    float                  m_Throttle;
    D3DXCOLOR              m_Color;
    float                  m_Sway;
    int32_t                m_bSwayDown;
    float                  m_LampsAndSteering[3];   // brake light, headlight, steering degrees
    double                 m_AnimationClock;        // seconds
    double                 m_LastSkinUpdate;
    D3DXMATRIX             m_BoneMatrices[kMaxBones];
    float                  m_AnimTimeA;
    float                  m_AnimTimeB;
    int32_t                m_AnimIdA;
    int32_t                m_AnimIdB;
    float                  m_AnimSpeed;         // aim pitch, radians
    float                  m_AnimValue;         // turret yaw, radians
    int32_t                m_Ragdoll;           // ragdoll slot, -1 none
    AnimationTimers        m_AnimTimers;
    PreviousAnimation      m_PrevAnimA;
    PreviousAnimation      m_PrevAnimB;
    float                  m_BlendWeights[2];   // channel A and B over their previous animations, 0 to 1
    int32_t                m_ShownAnimIds[2] = { -1, -1 };   // the ids the last pose showed, A and B
    float                  m_ShownAnimTimes[2] = { 0.0f, 0.0f };
    IdleTimers             m_IdleTimers;
    D3DXVECTOR3            m_FlashLight;
    double                 m_FlashLightRemaining;
    double                 m_FlashLightLast;
    double                 m_ClassTimer3;
    bool                   m_bBurning;
    float                  m_MuzzleFlashAngle;
    float                  m_MuzzleFlashScale;
    D3DXVECTOR4            m_EmitterPoints[kEmitterPoints];
    double                 m_TireTrackTime;
    int32_t                m_TireTrackLinks[kMaxTireTrackWheels];
    float                  m_SuitPower;
    double                 m_ClassTimer4;
    int32_t                m_Material;
    float                  m_HeightAboveGround;
    double                 m_ClassTimer5;
    bool                   m_bFootDownA;
    bool                   m_bFootDownB;
    std::vector<GameplayInteraction> m_Interactions;
    double                 m_OpenTime;
    double                 m_InteractionTime;
    double                 m_InteractionKeyTime;
    double                 m_PickupTime;
    std::vector<DamageRecord>  m_DamageHistory;  // at most kMaxDamageRecords
    std::vector<btRigidBody*>  m_PartBodies;
    bool                   m_bGPUAnimated;      // the stored pose of m_BoneMatricesB is shown
    D3DXMATRIX             m_BoneMatricesB[kMaxBones];
    D3DXMATRIX             m_BoneMatricesC[kMaxBones];
    double                 m_SeatTime;
    int32_t                m_Seat;              // seat row, -1 not seated
    bool                   m_bFollowsStreetNodes;
    int32_t                m_StreetNode;        // -1 none
    bool                   m_bBlocked;
    double                 m_ClassTimer6;
    bool                   m_bRandomChoice;
    D3DXVECTOR3            m_vRandomOffset;
    double                 m_FleeUntil;
    CBaseEntity*           m_pThreat;
    D3DXCOLOR              m_ShirtColor;
    D3DXCOLOR              m_PantsColor;
    Extrapolator           m_Extrapolator;      // smooths the networked position
    char                   m_SpeechText[kSpeechTextLength];
    double                 m_SpeechTime;
    int32_t                m_Cash;
    double                 m_RobbedTime;

    // ---- common update, paths and network state
    // The shared update's helpers (entities/EntityCommonUpdate.cpp): the kill
    // of an entity that left the world square (offline only; true when it
    // killed), the 20 fire emitter points that the factory fills once, a
    // random vertex of the type's model with its bone index as w (-1 when the
    // vertex names no valid bone), and the orbit camera of the base input
    // step for a controlled entity whose class has no control of its own.
    bool        KillIfOutsideWorld();
    void        FillEmitterPoints();
    D3DXVECTOR4 GetRandomSurfacePoint();
    void        UpdateOrbitCamera();
    // Bounds and bones, still waiting for the mesh code that owns them.
    void        UpdateBoundingBox();
    D3DXVECTOR3 GetBoneWorldPosition(int32_t bone);

    // Paths built by hand (entities/EntityPath.cpp). RePath asks SetPath for
    // a new navigation-mesh path to the stored goal; FreePath drops the path.
    void RePath();
    void FreePath();
    void AllocateEmptyPath(int32_t length, int32_t id);
    void SetPathPoint(int32_t index, float x, float y, float z);
    void FinishPath();

    // Copies a serialized state over the entity when its type matches
    // (entities/EntityNetworkState.h).
    void SetFromSerializedEntity(const struct SerializedEntity& state);

    // A wreck is split into its part bodies once; cleared when it is no
    // longer a wreck.
    bool m_bPartsSplit = false;
};

// The byte of the 2048 x 2048 cell map under the entity.
uint8_t GetEntityCellFlag(CBaseEntity* entity);

// The drop hook of an entity's bodies (PhysicsBodyDropFn of physics/Havok.h);
// the owner word is the entity's EntityRef (EntityRefToOwner), so a body
// that outlives its entity tells nobody.
void DropEntityPhysicsBody(btRigidBody* body, void* owner);

// The entity object that the strategy camera keeps.
extern CBaseEntity g_CameraEntity;
