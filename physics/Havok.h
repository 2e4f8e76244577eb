// physics/Havok.h
//
// CHavok is the game's physics layer: one rigid-body world for the whole run.
// Init builds an empty world at start-up; the first ResetWorld (starting or
// loading a world) gives it its ground box and its collision filter, and every
// later reset empties it back to that state. The frame calls StepWorld once
// per running, unpaused frame without a menu screen; Shutdown tears it down at
// exit. Everything else that moves physically goes through this class: static
// collision and props, character bodies, vehicles, ragdolls, contacts and ray
// casts.
//
// The world is a Bullet world stepped on the main thread, once per frame, by
// the averaged frame time, which Bullet cuts into fixed sub-steps of at most
// 1/60 s (what is left of a frame is carried to the next): bodies, vehicles
// and characters then move the same at any frame rate. New contact points
// are noted during the sub-steps and handed to the listeners after the whole
// step, so entity, sound and client code never runs inside it, and no lock is
// needed: the main thread is the only caller.
//
// CHavok keeps its state in static fields: one module for the whole program.
// Other subsystems read m_pWorld (null before Init and after Shutdown; test it
// before any physics call), m_fTimeStep, m_fElapsedMs and a ragdoll slot's
// spawn time directly.
//
// Lifetime: a body, character, vehicle or ragdoll lives until its owner
// removes it or a world reset empties the world; after ResetWorld every holder
// of such a reference drops it and creates it again.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <deque>
#include <vector>

class btActionInterface;
class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btConvexShape;
class btOverlapFilterCallback;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTypedConstraint;

class CCharacterBody;
class CPhysicsContactListener;
class CEngineCore;
class CVehicleInstance;
struct CharacterMoveState;
struct StaticGeometryInput;
struct TireTrackLink;
struct VehicleDefinition;
struct VehicleOwnerState;

// The visual debugger's context and server. Bullet offers no remote debugger;
// these stay our own types and may stay absent.
class CPhysicsContext;
class CPhysicsVisualDebugger;

// Collision layers. A body's collision filter info is its layer number; every
// pair of layers collides unless the table of disabled pairs says otherwise.
const int kLayerGround        = 0;    // the ground box "Terrain"
const int kLayerStatic        = 7;    // props, character bodies, static collision triangles
const int kLayerRayCast       = 8;    // the query of CHavok::CastRay; no body uses it
const int kLayerVehicle       = 9;    // vehicle chassis
const int kLayerRagdollFirst  = 10;   // ragdoll part i is in layer kLayerRagdollFirst + i
const int kLayerRagdollLast   = 20;
const int kNumCollisionLayers = 32;

struct CollisionLayerPair
{
    int  m_LayerA;
    int  m_LayerB;
    bool m_OnlyWhenRagdollsIgnoreVehicles;   // disabled only when gv_ragdoll_vehicle_collision_disable >= 1
};

// Disabled layer pairs in the order the filter is set up: ragdoll parts that
// overlap at their joints, ragdoll parts against rays, (optionally) ragdoll
// parts against vehicles, and layer 7 against rays. So a ray meets only the
// ground box and vehicle chassis.
const int kNumDisabledLayerPairs = 29;
extern const CollisionLayerPair kDisabledLayerPairs[kNumDisabledLayerPairs];

// Body names; the contact handling recognises a body by its name.
inline constexpr const char* kBodyNameTerrain        = "Terrain";
inline constexpr const char* kBodyNameStaticGeometry = "StaticGeometry";
inline constexpr const char* kBodyNameProp           = "Prop";
inline constexpr const char* kBodyNameVehicle        = "Vehicle";
inline constexpr const char* kBodyNameCharacter      = "Character";
inline constexpr const char* kBodyNameRagdoll        = "Ragdoll";

// One collision triangle that follows an animated ("keyframed") bone of the
// entity that owns it. The entity's unique id tells a reused slot from the
// entity the triangle was made for.
struct KeyframedBodyEntry
{
    int16_t      m_EntitySlot;
    int32_t      m_TriangleIndex;   // within the model's collision group
    btRigidBody* m_pBody;
    int32_t      m_EntityUniqueID;
};

// How a body moves: fixed in place, moved by its owner every frame
// (keyframed; it pushes dynamic bodies but nothing pushes it), or simulated.
enum class PhysicsMotion
{
    Fixed,
    Keyframed,
    Dynamic,
};

// Called when the world drops a body its owner still holds: the body left
// the world box, or a world reset emptied the world. The owner must forget
// the pointer; the body is deleted right after the call.
typedef void (*PhysicsBodyDropFn)(btRigidBody* body, void* owner);

// Keys a body may carry, that other parts of the physics ask for: a wheel
// of a vehicle grips a body with the low-friction key hardly at all (see
// physics/VehicleWheelCollide.h). No body of the game carries one today.
const int kMaxBodyProperties = 4;

// What CHavok keeps with every body it made (the body's user pointer):
// its name and layer for the filter and the contact handling, and what is
// deleted with it.
struct PhysicsBodyInfo
{
    const char*              m_Name;          // one of the kBodyName texts
    int                      m_Layer;         // collision layer
    PhysicsMotion            m_Motion;
    btCollisionShape*        m_pOwnedShape;   // deleted with the body; null for a shared shape
    CPhysicsContactListener* m_pListener;     // owned, or null
    btActionInterface*       m_pAction;       // owned and in the world while the body is, or null
    float                    m_MaxLinearVelocity;
    float                    m_MaxAngularVelocity;
    PhysicsBodyDropFn        m_pfnDrop;       // null: an entity's m_pRigidBody is cleared instead
    void*                    m_pDropOwner;
    int                      m_Properties[kMaxBodyProperties];   // property keys the body carries
    int                      m_NumProperties;
};

// Everything CHavok::CreateBody needs; the defaults are those of a fixed
// body on the static layer.
struct PhysicsBodySettings
{
    btCollisionShape* m_pShape              = nullptr;
    bool              m_bOwnsShape          = false;   // delete the shape with the body
    PhysicsMotion     m_Motion              = PhysicsMotion::Fixed;
    float             m_Mass                = 0.0f;    // dynamic bodies only
    btVector3         m_LocalInertia        = btVector3(0, 0, 0);   // zero: from the shape
    int               m_Layer               = 7;
    const char*       m_Name                = "StaticGeometry";
    btVector3         m_Position            = btVector3(0, 0, 0);
    btQuaternion      m_Rotation            = btQuaternion(0, 0, 0, 1);
    float             m_Friction            = 0.5f;
    float             m_Restitution         = 0.4f;
    float             m_LinearDamping       = 0.0f;
    float             m_AngularDamping      = 0.05f;
    float             m_MaxLinearVelocity   = 200.0f;
    float             m_MaxAngularVelocity  = 200.0f;
    bool              m_bNeverDeactivate    = false;
    btVector3         m_LinearVelocity      = btVector3(0, 0, 0);
};

// Ragdolls: eleven convex parts on the 36-bone human skeleton, joined by ten
// limited joints, in 32 slots reused round robin.
const int kMaxRagdolls          = 32;
const int kRagdollBones         = 36;
const int kRagdollParts         = 11;
const int kRagdollConstraints   = 10;
const int kRagdollSnapshotBones = 26;   // entity bone matrices copied when the ragdoll is made
const int kRagdollReferenceType = 6;    // entity type whose LOD-0 mesh is the reference skeleton
const float kRagdollMassScale   = 10000.0f;     // times gv_ragdoll_mass; parts 0 and 1 weigh three times as much
const float kRagdollHitImpulse  = 0.35f;        // times the hit direction, on the body of the hit bone
const float kRagdollTwistLimit  = 0.9424779f;   // 0.3 pi, times the row's twist factor
const float kRagdollConeLimit   = 0.9424779f;
const float kRagdollPlaneLimit  = 0.62831855f;  // 0.2 pi

struct RagdollSlot
{
    btRigidBody*       m_pBodies[kRagdollBones];        // only the part bones are set
    btTypedConstraint* m_pConstraints[kRagdollBones];   // entries 0..9 are used
    D3DXMATRIX         m_BoneMatrices[kRagdollBones];   // snapshot when the ragdoll was made
    D3DXVECTOR3        m_CentreOffsets[kRagdollBones];  // a part's centre of mass from its origin, at rest
    int                m_Owner;                         // entity slot, -1 when the slot is free
    double             m_SpawnTime;                     // engine timer, ms
};

struct RagdollConstraintRow
{
    int   m_ParentBone;   // part bones
    int   m_ChildBone;
    int   m_Joint;        // joint whose pivot and axes place the constraint
    float m_TwistFactor;
    float m_PlaneFactor;
    float m_ConeFactor;
};

extern const int                  kRagdollPartBones[kRagdollParts];          // part index -> skeleton bone
extern const int                  kRagdollBoneToPartBone[kRagdollBones];     // bone -> part bone that drives it
extern const RagdollConstraintRow kRagdollConstraintTable[kRagdollConstraints];

// Vehicle read-back: tyre tracks at most this often, the engine sound's RPM
// follows the engine by at most this rate, and a wheel skids from this energy.
const double kTireTrackInterval   = 100.0;    // ms
const float  kEngineRPMFollowRate = 5000.0f;  // RPM per second
const float  kWheelSkidEnergy     = 100.0f;
const float  kVehicleSpeedScale   = 0.17f;    // of miles per hour, the entity's speed value

// Prop types that never float: they get no buoyancy action.
const int kNumNonFloatingPropTypes = 7;
extern const int kNonFloatingPropTypes[kNumNonFloatingPropTypes];

// What the physics asks of the game above it, replaceable by tests: a
// removed ragdoll's owner loses its decals (ClearEntityDecals of
// render/DecalPool.h, keyed by the entity slot), a skidding wheel lays
// the next point of its tyre track (AddTireTrackPoint of render/TireTracks.h:
// the link to the new point, or no point), and the foliage's bodies follow the foliage before
// each step and leave the world before a reset and at shutdown
// (SyncFoliagePhysicsBodies and RemoveFoliagePhysicsBodies of
// terrain/GPUFoliage.h), and a skidding wheel asks whether it stands in a
// zone of the skid kind (kSkidZoneKind of the city's lots, x and z). The
// program fills the table (kGameHavokServices); a
// test that wants other answers assigns a table of its own to
// g_HavokServices and puts kGameHavokServices back when it ends.
struct HavokServices
{
    void (*m_pfnClearEntityDecals)(int entitySlot);
    TireTrackLink (*m_pfnAddTireTrackPoint)(TireTrackLink previous, float x, float y, float z, uint8_t width,
                                            float intensity);
    void (*m_pfnSyncFoliageBodies)();
    void (*m_pfnRemoveFoliageBodies)();
    bool (*m_pfnIsInSkidZone)(float x, float z);
};

extern HavokServices       g_HavokServices;
extern const HavokServices kGameHavokServices;

class CHavok
{
public:
    // World and stepping.
    static void Init();
    static void Shutdown();
    static void StepWorld();
    static void ResetWorld();
    static void CreateWorld();                 // ground box and collision filter of an empty world
    static void SetGravity(float y);
    static void OnHavokMessage(const char* text, void* context);

    // The frame-time rule of StepWorld: enters the frame that ends at nowMs
    // (engine timer) into the history and returns the step length in seconds,
    // 0 when there is nothing to step. StepBy advances the world by dt seconds
    // in fixed sub-steps (nothing for dt <= 0), then hands the step's new
    // contact points to the listeners and removes the bodies that left the
    // world box.
    static double TakeFrameTime(double nowMs);
    static void   StepBy(double dt);

    // Bodies. Every body in the world is made by CreateBody (props, static
    // collision, characters, vehicle chassis, ragdoll parts) and ended by
    // RemoveBody; both are for the main thread outside the step. CreateBody
    // adds the body to the world, active, on its layer, and returns null
    // without a world or a shape.
    static btRigidBody*     CreateBody(const PhysicsBodySettings& settings);
    static PhysicsBodyInfo* GetBodyInfo(const btCollisionObject* body);   // null for a body not made here
    static const char*      GetBodyName(const btCollisionObject* body);   // "" when unknown
    static int              GetBodyLayer(const btCollisionObject* body);  // -1 when unknown
    static bool             LayersCollide(int layerA, int layerB);        // the world's filter
    static void             SetBodyDropCallback(btRigidBody* body, PhysicsBodyDropFn drop, void* owner);
    static void             AttachBodyAction(btRigidBody* body, btActionInterface* action);   // owned from then on
    static bool             SetBodyProperty(btRigidBody* body, int key);      // false when the body has no room
    static bool             HasBodyProperty(const btCollisionObject* body, int key);
    static int              CountBodies();                                // bodies in the world

    // Shapes and static collision.
    static btConvexShape* CreateModelConvexShape(int modelType, float convexRadius, int bone,
                                                 float scaleX, float scaleY, float scaleZ);   // bone -1: all vertices
    static void AddStaticGeometry(const StaticGeometryInput& input);   // the world's, as the game gathered it
    // The model triangle (its index in the model's collision group, or in the
    // fence model's vertex triples) that a static collision body's triangle
    // came from: the triangle index a contact or ray hit reports. -1 for a
    // body or triangle that has none.
    static int  GetStaticTriangleSource(const btCollisionObject* body, int triangle);
    static void UpdateKeyframedBodies();
    static void UpdateTerrainHeightField();

    // Props. Mode 0 builds a new hull, 1 uses the cached hull (building it
    // when missing), any other value the cached hull only.
    static btRigidBody* AddPropBody(uint8_t mode, int modelType, int entityValue,
                                    float impulseX, float impulseY, float impulseZ,
                                    float volume, float mass, bool fixed,
                                    float scaleX, float scaleY, float scaleZ,
                                    float convexRadius, int bone,
                                    float positionX, float positionY, float positionZ, float positionW,
                                    float rotationX, float rotationY, float rotationZ, float rotationW);

    // Rigid-body operations of the entity code and projectile hits.
    static void        RemoveBody(btRigidBody* body);
    static void        SetBodyPosition(btRigidBody* body, float x, float y, float z);
    static void        SetBodyRotation(const D3DXMATRIX& rotation, btRigidBody* body);
    static void        SetBodyLinearVelocity(btRigidBody* body, float x, float y, float z);
    static void        AddBodyAngularVelocity(btRigidBody* body, float x, float y, float z);
    static void        ApplyBodyImpulse(float x, float y, float z, float pointX, float pointY, float pointZ,
                                        btRigidBody* body, bool atPoint);
    static void        ApplyBodyAngularImpulse(btRigidBody* body, float x, float y, float z);
    static D3DXVECTOR3 GetBodyPosition(btRigidBody* body);
    static D3DXVECTOR3 GetEntityBodyPosition(btRigidBody* entityBody);         // of an entity's rigid body
    static D3DXMATRIX  GetEntityBodyRotationMatrix(btRigidBody* entityBody);
    static D3DXMATRIX  GetBoneMatrix(btRigidBody* body);           // identity without world or body
    static D3DXVECTOR3 GetBodyLinearVelocity(btRigidBody* body);   // no caller
    static D3DXVECTOR3 GetBodyAngularVelocity(btRigidBody* body);  // no caller

    // Character bodies.
    static void        CreateCharacterBody(CCharacterBody** body, int entitySlot, float x, float y, float z);
    static void        SwitchCharacterShape(CCharacterBody* body, bool crouching);
    static void        SetCharacterPosition(CCharacterBody* body, float x, float y, float z);
    static D3DXVECTOR3 GetCharacterPosition(CCharacterBody* body);   // (0, 0, 0) for a null body
    static void        SetCharacterRotation(CCharacterBody* body, const D3DXMATRIX& rotation);
    static void        UpdateCharacterMovement(CharacterMoveState* state, CCharacterBody* body,
                                               float wantedX, float wantedY, float wantedZ,
                                               float extraX, float extraY, float extraZ, bool jumping);
    static void        ApplyCharacterImpulse(CCharacterBody* body, float x, float y, float z);   // no caller

    // Vehicles.
    // The vehicle of the owner at the slot, built from the tuning record the
    // game found for its type (null when it has none: logged with the type's
    // identifier, which names it in the log).
    static CVehicleInstance* CreateVehicle(const VehicleDefinition* definition, const char* identifier,
                                           int entityType, int entitySlot, float x, float y, float z);
    // The build after the description is found and checked: the chassis on the
    // hull (taken over), the vehicle on the chassis. Null when the world refuses.
    static CVehicleInstance* BuildVehicleOnChassis(const VehicleDefinition& definition, btConvexShape* hull,
                                                   int entityType, int entitySlot, float x, float y, float z);
    static void              RemoveVehicle(CVehicleInstance* vehicle);
    static void              SetVehicleDriverInput(CVehicleInstance* vehicle, float steering, float accelerator,
                                                   bool handbrake);
    static void              SetVehiclePosition(CVehicleInstance* vehicle, float x, float y, float z);
    static void              SetVehicleLinearVelocity(CVehicleInstance* vehicle, float x, float y, float z);
    static void              SetVehicleVelocities(CVehicleInstance* vehicle, float vx, float vy, float vz,
                                                  float wx, float wy, float wz);
    static void              GetVehicleVelocities(D3DXVECTOR3* angular, D3DXVECTOR3* linear,
                                                  CVehicleInstance* vehicle);
    static void              SetVehicleRotation(CVehicleInstance* vehicle, const D3DXMATRIX& rotation);
    static void              SetVehicleRotationQuaternion(CVehicleInstance* vehicle, float x, float y, float z,
                                                          float w);
    static void              ApplyVehicleImpulse(CVehicleInstance* vehicle, float ix, float iy, float iz,
                                                 float px, float py, float pz, bool atPoint);
    static D3DXVECTOR3       GetVehiclePosition(CVehicleInstance* vehicle);
    static D3DXQUATERNION    GetVehicleRotationQuaternion(CVehicleInstance* vehicle);
    static D3DXMATRIX        GetVehicleRotationMatrix(CVehicleInstance* vehicle);

    // Ragdolls.
    static int                SpawnRagdoll(int entitySlot, float directionX, float directionY, float directionZ,
                                           int hitBone, float angularFactor, float linearFactor, bool noJoints);
    static void               CreateRagdoll(float directionX, float directionY, float directionZ, int hitBone,
                                            float massScale, int entitySlot, float angularFactor,
                                            float linearFactor, bool noJoints, const D3DXVECTOR3& position);
    static btConvexShape*     CreateRagdollBoneShape(int bone, float scaleX, float scaleY, float scaleZ,
                                                     const D3DXMATRIX& boneMatrix);
    static btTypedConstraint* CreateRagdollConstraint(btRigidBody* child, btRigidBody* parent,
                                                      const D3DXVECTOR3& pivot, float twistFactor,
                                                      float planeFactor, float coneFactor,
                                                      const D3DXMATRIX& boneMatrix);
    static void               RemoveRagdoll(int slot);
    static void               RemoveAllRagdolls();
    static void               GetRagdollBoneMatrices(D3DXMATRIX* matrices, int slot, int entitySlot);
    static void               GetRagdollBoneMatricesForEntity(D3DXMATRIX* matrices, int slot, int entitySlot);
    static D3DXVECTOR3        GetRagdollBonePosition(int slot, int bone);
    static void               ApplyRagdollBoneImpulse(float x, float y, float z, int bone, int slot);

    // Ray casts; a miss returns kRayMiss on every axis and leaves the normal.
    static D3DXVECTOR3 CastRay(float fromX, float fromY, float fromZ, float toX, float toY, float toZ,
                               D3DXVECTOR3* normal);
    static bool        TestBoxOverlap(float x, float y, float z);   // no caller

    // Vehicle read-back of the owner at the slot (its vehicle and heading
    // from the owner record) into its read-back record and the state it keeps
    // itself, built after the tuning record its vehicle was made from; and
    // the vehicles' debug display.
    static void UpdateVehicleState(int entitySlot, const VehicleDefinition& definition, VehicleOwnerState* state);
    static void ShowVehicleDebugText(CVehicleInstance* vehicle, CEngineCore* engine);
    static void RenderVehicleDebugLines();

    // Internal to the physics module.
    static bool             CreateBulletWorld();
    static void             DestroyBulletWorld();
    static void             BuildLayerMasks();
    static void             RemoveAllFromWorld(bool tellOwners);   // bodies, actions and constraints
    static void             DestroyBody(btRigidBody* body);       // out of the world and deleted with what it owns
    static void             DropFromOwner(btRigidBody* body);
    static void             InstallContactHook();
    static void             DispatchContacts();
    static void             RemoveBodiesOutsideWorld();
    static void             OnBeforeTick(btDynamicsWorld* world, float timeStep);
    static void             ClampLength(btRigidBody* body, float limit, bool linear);
    static void             EnableContinuousCollision(btRigidBody* body);
    static void             ReleaseSharedShapes();
    static btConvexShape*   GetPropShape(uint8_t mode, int modelType, float convexRadius, int bone,
                                         float scaleX, float scaleY, float scaleZ);
    static void             RetireShape(btCollisionShape* shape);          // out of the cache; deleted when unused
    static void             ReleaseRetiredShape(btCollisionShape* shape);
    static void             ForgetContactsOf(const btCollisionObject* body);
    static void             ClearPendingContacts();
    static btRigidBody*     AddCollisionTriangle(const btVector3 corners[3], const btVector3& position, bool keyframed);
    static int              GetKeyframedBone(int modelType, int triangle);
    static void             ApplyHardKeyFrame(btRigidBody* body, const btVector3& position,
                                              const btQuaternion& rotation, float invDt);

    static const int kShapeCacheSize = 512;   // convex hulls by entity type: one per entity model
    static const int kStandingShapeType  = 122;
    static const int kCrouchingShapeType = 123;
    static constexpr float  kGravity            = -25.0f;
    static constexpr float  kGroundHalfWidth    = 102400.0f;   // x and z of the ground box
    static constexpr float  kGroundHeight       = 1523.5f;     // half height, and so its top
    static constexpr float  kBroadphaseSize     = 56347.5f;    // side of the cube around the origin
    static constexpr double kMinFrameMs         = 1.0;         // a frame time enters the average clamped
    static constexpr double kMaxFrameMs         = 100.0;
    static constexpr double kFixedStep          = 1.0 / 60.0;  // seconds of one sub-step
    static constexpr int    kMaxSubSteps        = 16;          // per frame: 100 ms at up to 2.5 times world speed
    static constexpr float  kRayMiss            = -9999.0f;
    static constexpr float  kWorldBoxHalf       = kBroadphaseSize * 0.5f;   // bodies whose centre leaves it are removed
    static constexpr float  kDegenerateTolerance = 0.001f;
    static constexpr float  kTriangleConvexRadius = 0.05f;
    static constexpr float  kSweptSphereShare     = 0.9f;   // of a fast body's thinnest half side

    // The Bullet world and its parts, made by Init and released by Shutdown.
    // The collision configuration owns Bullet's memory pools. The world steps
    // on the main thread, so there is no worker pool nor job queue.
    static btDefaultCollisionConfiguration*     m_pCollisionConfiguration;
    static btCollisionDispatcher*               m_pDispatcher;
    static btBroadphaseInterface*               m_pBroadphase;
    static btSequentialImpulseConstraintSolver* m_pSolver;
    static btDiscreteDynamicsWorld*             m_pWorld;
    static CPhysicsContext*                     m_pPhysicsContext;
    static CPhysicsVisualDebugger*              m_pVisualDebugger;
    static btOverlapFilterCallback*             m_pFilterCallback;
    static uint32_t                             m_LayerMasks[kNumCollisionLayers];   // bit b of row a: a meets b

    static double                          m_fTimeStep;           // length of the last step, seconds
    static double                          m_fElapsedMs;          // game time: sum of the steps since the game started
    static double                          m_fLastStepTime;       // engine timer, ms
    static double                          m_fLastKeyframeTime;   // engine timer, ms, of the last keyframed update
    static std::deque<double>              m_FrameTimes;          // recent clamped frame times, seconds, oldest first
    static int                             m_nNextRagdollSlot;
    static btConvexShape*                  m_ShapeCache[kShapeCacheSize];
    static btConvexShape*                  m_pStandingShape;
    static btConvexShape*                  m_pCrouchingShape;
    static const VehicleDefinition*        m_pCurrentVehicleDefinition;   // only while a vehicle is built
    static int                             m_nStaticTriangles;
    static std::vector<KeyframedBodyEntry> m_KeyframedBodies;
    static RagdollSlot                     m_RagdollSlots[kMaxRagdolls];
    static float*                          m_pHeightFieldSamples;   // 2048 x 2048 when present; not made here
    static std::vector<CPhysicsContext*>   m_DebuggerContexts;
};

// Static collision of the world's models and fences; both return what they
// added (triangles, or triangle vertices for the fence).
int AddWorldCollisionTriShape(int entitySlot, int modelType, float x, float y, float z,
                              float scaleX, float scaleY, float scaleZ, bool log, D3DXMATRIX transform);
// True for a triangle with an edge or a height shorter than the tolerance.
bool IsDegenerateTriangle(const btVector3& a, const btVector3& b, const btVector3& c, float tolerance);
int AddFenceCollisionSegmentToPhysicsWorld(float x1, float y1, float z1, float x2, float y2, float z2,
                                           float widthScale, float heightScale);
// The height a fence segment of the fenced lots is scaled to.
const float kFenceHeightScale = 15.0f;

// The terrain's height samples, 2049 x 2049 indexed x * 2049 + z, 0 to 65535:
// written by the terrain when it reads a map, copied into the height field by
// UpdateTerrainHeightField (terrain/TerrainTables.h declares the same table).
const int kTerrainHeightSampleCount = 2049 * 2049;
extern float g_TerrainHeights[kTerrainHeightSampleCount];
