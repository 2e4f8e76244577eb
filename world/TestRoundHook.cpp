#include "world/TestRoundHook.h"

#include "city/WorldStart.h"
#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/EngineState.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "ui/GUI.h"
#include "ui/MenuActions.h"
#include "ui/MenuPanelState.h"
#include "ui/NextGameScreen.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/SceneSmokeHook.h"
#include "world/WeaponDefinition.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "physics/Havok.h"
#include "render/ImposterSystem.h"
#include "render/UnitMarkers.h"
#include "render/ViewState.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    // A round is entered as a player enters it: the practice card of the
    // mode (menu action 63 spawns the world and shows the start-game
    // screen), then Play on that screen.
    void LeaveMenuForRound(int mode)
    {
        practiceGameMode = mode;
        hoveredScenario = mode;
        g_Engine.m_GUI.PerformMenuAction(MENU_ACTION_START_HOVERED_SCENARIO, 0, 0);
        StartGame();
    }
}

namespace
{
    enum HookState { kHookUnread, kHookOff, kHookStarting, kHookWaitingForWorld, kHookPlaying, kHookScene, kHookDone };

    const float kGround = 1523.5f;
    const int32_t kBikerType = 139;
    const int32_t kRoundWeapon = WEAPON_USP_PISTOL;
    // World updates to wait for the world start; a tree without a world to
    // start (a test's bare root) plays on the bare ground after them.
    const int     kWorldStartWaitUpdates = 20;

    struct TestRound
    {
        HookState state = kHookUnread;
        int32_t   mode = 0;
        double    seconds = 0.0;
        double    startTime = 0.0;
        int32_t   player = -1;
        int       waitedUpdates = 0;
    };

    TestRound s_Round;

    void ReadVariable()
    {
        const char* text = getenv(kTestRoundVariable);
        s_Round.state = kHookOff;
        if (!text)
            return;
        int mode = 0;
        double seconds = 0.0;
        if (sscanf(text, "%d %lf", &mode, &seconds) != 2 || mode < 0 || seconds <= 0.0 || seconds > 600.0)
        {
            g_Console.Printf("CGameWorld::[Test round: '%s' is not \"<mode> <seconds>\"; no round]", text);
            return;
        }
        s_Round.mode = mode;
        s_Round.seconds = seconds;
        s_Round.state = kHookStarting;
    }

    void PushEvent(SDL_Event& event)
    {
        if (SDL_PushEvent(&event) != 1)
            g_Console.Printf("CGameWorld::[Test round: the synthetic input was refused: %s]", SDL_GetError());
    }

    void PushKey(SDL_Scancode key, bool down)
    {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        PushEvent(event);
    }

    void PushMouseButton(uint8_t button, bool down)
    {
        SDL_Event event = {};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.button = button;
        PushEvent(event);
    }

    // The play, as fractions of the round's time: walk forward, crouch while
    // walking, jump, then stand, aim and fire, and last reload. Each phase
    // logs what the controlled soldier does once it has had a few frames.
    enum PlayPhase { kPhaseWalk, kPhaseCrouch, kPhaseJump, kPhaseAimAndFire, kPhaseReload, kPhaseCount };
    const double kPhaseEnds[kPhaseCount] = { 0.25, 0.35, 0.45, 0.7, 1.0 };

    PlayPhase s_Phase = kPhaseWalk;

    void EnterPhase(PlayPhase phase)
    {
        switch (phase)
        {
        case kPhaseWalk:
            PushKey(SDL_SCANCODE_W, true);
            break;
        case kPhaseCrouch:
            PushKey(SDL_SCANCODE_LCTRL, true);
            break;
        case kPhaseJump:
            PushKey(SDL_SCANCODE_LCTRL, false);
            PushKey(SDL_SCANCODE_W, false);
            PushKey(SDL_SCANCODE_Q, true);
            break;
        case kPhaseAimAndFire:
            PushKey(SDL_SCANCODE_Q, false);
            PushMouseButton(SDL_BUTTON_RIGHT, true);
            PushMouseButton(SDL_BUTTON_LEFT, true);
            break;
        case kPhaseReload:
            PushMouseButton(SDL_BUTTON_LEFT, false);
            PushMouseButton(SDL_BUTTON_RIGHT, false);
            PushKey(SDL_SCANCODE_R, true);
            break;
        default:
            break;
        }
        s_Phase = phase;
    }

    void ReleaseAll()
    {
        PushMouseButton(SDL_BUTTON_LEFT, false);
        PushMouseButton(SDL_BUTTON_RIGHT, false);
        for (SDL_Scancode key : { SDL_SCANCODE_W, SDL_SCANCODE_LCTRL, SDL_SCANCODE_Q, SDL_SCANCODE_R })
            PushKey(key, false);
    }

    void LogPlayer(const char* when)
    {
        const CBaseEntity* player = s_Round.player >= 0 ? g_pEntities[s_Round.player] : nullptr;
        if (!player)
        {
            g_Console.Printf("CGameWorld::[Test round: %s, the controlled soldier is gone]", when);
            return;
        }
        const InventorySlot& slot = player->m_Inventory[0];
        g_Console.Printf("CGameWorld::[Test round: %s, controlled soldier %d at (%.2f, %.2f, %.2f)]", when,
                         player->m_ID, player->m_vPosition.x, player->m_vPosition.y, player->m_vPosition.z);
        g_Console.Printf("CGameWorld::[Test round: %s, crouching %d, animations %d %d, clip %d, last shot %.0f, "
                         "reserve %d, reloading %d]",
                         when, player->m_bCrouching ? 1 : 0, player->m_AnimIdA, player->m_AnimIdB, slot.m_Clip,
                         player->m_LastShotTime, slot.m_Reserve, player->m_bReloading ? 1 : 0);
    }

    const char* PhaseName(PlayPhase phase)
    {
        static const char* const kNames[kPhaseCount] = { "walk", "crouch", "jump", "fire", "reload" };
        return kNames[phase];
    }

    // The world start removes every entity and places its own, so the
    // round's units come once it is over.
    bool WorldStartIsOver()
    {
        if (IsWorldStarted())
            return true;
        if (++s_Round.waitedUpdates < kWorldStartWaitUpdates)
            return false;
        g_Console.Printf("CGameWorld::[Test round: no world has started; the round plays on the bare ground]");
        return true;
    }

    void StartRound()
    {
        CBaseEntity* player = SpawnTeamEntity(-1, kVigilanteType, 0.0f, kGround, -530.0f, 0, false);
        CBaseEntity* bikers[] = { SpawnTeamEntity(-1, kBikerType, 200.0f, kGround, -530.0f, 1, false),
                                  SpawnTeamEntity(-1, kBikerType, 230.0f, kGround, -530.0f, 1, false) };
        if (!player || !bikers[0] || !bikers[1])
        {
            g_Console.Printf("CGameWorld::[Test round: the round's units could not be spawned; exiting]");
            s_Round.state = kHookDone;
            g_Engine.SetEngineState(ENGINE_STATE_EXITING);
            return;
        }
        g_bWorldStarted = 1;
        g_LocalTeam = 0;
        g_GameOverFlag = 0;
        g_RoundStartTime = GetTimerTime();
        g_Console.Printf("CGameWorld::[Test round: offline round of mode %d started]", s_Round.mode);
        s_Round.player = player->m_ID;
        // Control first, so the player is told of the weapon as of any he is given.
        RequestEntityControl(player->m_ID);
        player->GiveWeapon(-1, kRoundWeapon, false);
        LogPlayer("start");
        if (SceneSmokeRequested())
        {
            s_Round.state = kHookScene;   // the scene smoke holds the view; no play
            return;
        }
        EnterPhase(kPhaseWalk);
        s_Round.startTime = GetTimerTime();
        s_Round.state = kHookPlaying;
    }

    void EndRound()
    {
        ReleaseAll();
        LogPlayer("end");
        g_Console.Printf("CGameWorld::[Test round: done; exiting]");
        s_Round.state = kHookDone;
        g_Engine.SetEngineState(ENGINE_STATE_EXITING);
    }
}

void RunTestRoundHook()
{
    RunTestEntitySceneHook();
    if (s_Round.state == kHookUnread)
        ReadVariable();
    if (s_Round.state == kHookStarting)
    {
        LeaveMenuForRound(s_Round.mode);
        s_Round.state = kHookWaitingForWorld;
        return;
    }
    if (s_Round.state == kHookWaitingForWorld && WorldStartIsOver())
        StartRound();
    if (s_Round.state == kHookScene)
        RunSceneSmokeHook();
    if (s_Round.state != kHookPlaying)
        return;
    const double played = (GetTimerTime() - s_Round.startTime) / (s_Round.seconds * 1000.0);
    if (played >= 1.0)
    {
        EndRound();
        return;
    }
    if (played >= kPhaseEnds[s_Phase])
    {
        LogPlayer(PhaseName(s_Phase));
        EnterPhase(static_cast<PlayPhase>(s_Phase + 1));
    }
}

namespace
{
    enum SceneState
    {
        kSceneUnread, kSceneOff, kSceneWaiting, kSceneEmpty, kScenePlaced, kSceneShown, kSceneCleared,
        kSceneClearShown, kSceneFarPlaced, kSceneFarShown, kSceneFarRemoved, kSceneFarGoneShown, kSceneDone
    };

    const int32_t kSceneSoldierType = kVigilanteType;
    const int32_t kSceneVehicleType = 10;            // the tank
    const double  kSceneSettleMs = 1500.0;           // frames for the picture to settle before it is announced
    const D3DXVECTOR3 kSceneEye(0.0f, kGround + 2.0f, -560.0f);
    const D3DXVECTOR3 kSceneSoldier(-3.0f, kGround, -546.0f);
    // The tank is some 70 units across: it stands well ahead, so that the
    // eye is not inside it.
    const D3DXVECTOR3 kSceneVehicle(40.0f, kGround, -430.0f);
    // A second soldier to the left, at a distance where the marker over his
    // head shows against the sky.
    const D3DXVECTOR3 kSceneMarkedSoldier(-45.0f, kGround, -495.0f);
    const float   kSceneMarkHeight = 6.0f;           // the logged point stands this far above the feet: the body, not between the legs
    const float   kMarkerRingHeight = 0.8f;          // the marker picture's ring, in half heights above its middle
    // The far unit stands this far ahead of the eye, where only its imposter
    // draws it; its ground is found by a ray from well above.
    const float   kSceneFarDistance = 6000.0f;
    // From the street the far unit lies on the horizon, behind the city's
    // buildings and the hills; the eye rises this far over the street to
    // see it on open ground, and looks down at it through a narrow field of
    // view (some 11 times closer than the game's 60 degrees), turned so that
    // the unit stands left of the centred cursor: unmagnified its imposter
    // is a pixel or two.
    const float   kSceneFarEyeLift = 600.0f;
    const float   kSceneFarFov = 6.0f;
    const float   kSceneFarViewYaw = 2.0f;   // degrees; the unit stands 3 degrees to the left
    const float   kSceneFarRayTop = 20000.0f;
    const float   kSceneFarYaw = -3.0f * 0.017453292f;   // a little to the left, clear of the centred cursor
    const int32_t kSceneFarType = kSceneVehicleType;
    const uint8_t kScenePlayerTeam = 0;              // the player's team; the placed units are his
    const char    kFirstShot[] = "data\\screenshots\\Skarnhold_Screenshot0.bmp";
    const char    kSecondShot[] = "data\\screenshots\\Skarnhold_Screenshot1.bmp";
    const char    kThirdShot[] = "data\\screenshots\\Skarnhold_Screenshot2.bmp";
    const char    kFourthShot[] = "data\\screenshots\\Skarnhold_Screenshot3.bmp";
    const char    kFifthShot[] = "data\\screenshots\\Skarnhold_Screenshot4.bmp";

    struct EntityScene
    {
        SceneState state = kSceneUnread;
        double     seconds = 0.0;
        double     firstTime = 0.0;
        double     stateTime = 0.0;
        int32_t    soldier = -1;
        int32_t    vehicle = -1;
        int32_t    marked = -1;        // the soldier whose marker is looked at
        int32_t    distant = -1;       // the unit 6000 units ahead
        D3DXVECTOR3 eye = kSceneEye;
        D3DXVECTOR3 angles = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        float      fov = 0.0f;          // the game's own, given back at the end
        float      vehicles = 0.0f;     // the traffic asked for, given back at the end
        float      walkers = 0.0f;
    };

    EntityScene s_Scene;

    void EnterScene(SceneState state)
    {
        s_Scene.state = state;
        s_Scene.stateTime = GetTimerTime();
    }

    void ReadSceneVariable()
    {
        const char* text = getenv(kTestEntitySceneVariable);
        s_Scene.state = kSceneOff;
        if (!text)
            return;
        double seconds = 0.0;
        if (sscanf(text, "%lf", &seconds) != 1 || seconds < 1.0 || seconds > 600.0)
        {
            g_Console.Printf("CGameWorld::[Entity scene: '%s' is not a number of seconds; no scene]", text);
            return;
        }
        s_Scene.seconds = seconds;
        s_Scene.firstTime = GetTimerTime();
        if (g_Engine.m_GUI.menuScreen)
            LeaveMenuForRound(0);   // the scene is a Vigilante world without the menus
        EnterScene(kSceneWaiting);
    }

    // Looking straight along +z, level, from the scene's eye.
    // The world reset hands the player a unit whose camera would move the
    // view: the scene keeps the free view instead. The view's culling plane
    // follows the held view, as the game's own view steps set it; without a
    // unit or the free look no other step does, and the entities would be
    // judged against the plane of the world's start.
    void HoldSceneView()
    {
        g_pControlledEntity = nullptr;
        g_Engine.m_vViewPosition = -s_Scene.eye;
        g_Engine.m_vViewAngles = s_Scene.angles;
        SetupViewFrustum(g_Engine.m_vViewAngles.y + 90.0f);
    }

    void FinishScene(const char* line)
    {
        g_Console.Printf("CGameWorld::[Entity scene: %s]", line);
        if (s_Scene.fov > 0.0f)   // the settings saved at the exit stay the player's
        {
            gv_fov = s_Scene.fov;
            gv_traffic_num_vehicles_requested = s_Scene.vehicles;
            gv_traffic_num_civilians_requested = s_Scene.walkers;
        }
        EnterScene(kSceneDone);
        g_Engine.SetEngineState(ENGINE_STATE_EXITING);
    }

    // The units are the player's, none of them under his control, so each
    // carries the player's unit marker.
    void PlaceSceneEntities()
    {
        g_LocalTeam = kScenePlayerTeam;
        CBaseEntity* soldier = SpawnTeamEntity(-1, kSceneSoldierType, kSceneSoldier.x, kSceneSoldier.y,
                                               kSceneSoldier.z, kScenePlayerTeam, false);
        CBaseEntity* vehicle = SpawnTeamEntity(-1, kSceneVehicleType, kSceneVehicle.x, kSceneVehicle.y,
                                               kSceneVehicle.z, kScenePlayerTeam, false);
        CBaseEntity* marked = SpawnTeamEntity(-1, kSceneSoldierType, kSceneMarkedSoldier.x, kSceneMarkedSoldier.y,
                                              kSceneMarkedSoldier.z, kScenePlayerTeam, false);
        if (!soldier || !vehicle || !marked)
        {
            FinishScene("the soldiers and the vehicle could not be spawned; exiting");
            return;
        }
        s_Scene.soldier = soldier->m_ID;
        s_Scene.vehicle = vehicle->m_ID;
        s_Scene.marked = marked->m_ID;
        EnterScene(kScenePlaced);
    }

    const CBaseEntity* SceneEntity(int32_t slot)
    {
        return slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
    }

    // Where a world point falls on the screen, in the frame's view and
    // projection.
    bool ProjectToScreen(const D3DXVECTOR3& point, int* x, int* y)
    {
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        if (!device)
            return false;
        D3DVIEWPORT9 viewport = {};
        device->GetViewport(&viewport);
        const D3DXMATRIX identity = IdentityMatrix();
        D3DXVECTOR3 screen;
        D3DXVec3Project(&screen, &point, &viewport, &g_matProjection, &g_matView, &identity);
        *x = static_cast<int>(screen.x);
        *y = static_cast<int>(screen.y);
        return true;
    }

    // Where a point a little above the entity's feet falls on the screen.
    bool ScreenPoint(int32_t slot, int* x, int* y)
    {
        const CBaseEntity* entity = SceneEntity(slot);
        return entity && ProjectToScreen(entity->m_vPosition + D3DXVECTOR3(0.0f, kSceneMarkHeight, 0.0f), x, y);
    }

    // A point on the ring at the top of the soldier's marker as the last
    // frame's marker pass chose it, clear of the soldier's own head.
    bool MarkerScreenPoint(int32_t slot, int* x, int* y)
    {
        if (slot < 0 || slot >= kUnitMarkerEntities)
            return false;
        const UnitMarker marker = ChooseUnitMarker(g_UnitMarkerInputs.entities[slot], g_UnitMarkerInputs.frame);
        if (marker.kind == kMarkerNone)
            return false;
        const float halfSize = 10.0f * marker.size;   // the billboard's half height
        return ProjectToScreen(marker.point + D3DXVECTOR3(0.0f, kMarkerRingHeight * halfSize, 0.0f), x, y);
    }

    void AnnounceSceneEntities()
    {
        int sx = 0, sy = 0, vx = 0, vy = 0, mx = 0, my = 0;
        if (!ScreenPoint(s_Scene.soldier, &sx, &sy) || !ScreenPoint(s_Scene.vehicle, &vx, &vy))
        {
            FinishScene("the soldier or the vehicle is gone; exiting");
            return;
        }
        g_Console.Printf("CGameWorld::[Entity scene: soldier at pixel (%d, %d), vehicle at pixel (%d, %d)]", sx, sy,
                         vx, vy);
        if (ScreenPoint(s_Scene.marked, &sx, &sy) && MarkerScreenPoint(s_Scene.marked, &mx, &my))
            g_Console.Printf("CGameWorld::[Entity scene: marked soldier at pixel (%d, %d), his marker at pixel (%d, %d)]",
                             sx, sy, mx, my);
        else
            g_Console.Printf("CGameWorld::[Entity scene: the marked soldier has no marker]");
        EnterScene(kSceneShown);
    }

    // The scene's units leave, and the city's traffic with them, cars and
    // walkers alike, and no more is sent, so that nothing stands before the
    // far unit or moves behind it between the pictures with and without it.
    // The round's own people stay: without them the round is won.
    void ClearNearUnits()
    {
        for (int32_t slot : { s_Scene.soldier, s_Scene.vehicle, s_Scene.marked })
            if (slot >= 0 && slot < kMaxEntities)
                RemoveEntity(g_pEntities[slot], true);
        s_Scene.fov = gv_fov;
        s_Scene.vehicles = gv_traffic_num_vehicles_requested;
        s_Scene.walkers = gv_traffic_num_civilians_requested;
        gv_traffic_num_vehicles_requested = 0.0f;
        gv_traffic_num_civilians_requested = 0.0f;
        for (CBaseEntity*& entity : g_pEntities)
            if (entity && (entity->GetPhysicsType() == kPhysicsWheeled || entity->m_bFollowsStreetNodes))
                RemoveEntity(entity, false);
        s_Scene.soldier = s_Scene.vehicle = s_Scene.marked = -1;
        s_Scene.eye = kSceneEye + D3DXVECTOR3(0.0f, kSceneFarEyeLift, 0.0f);
        const float pitch = -atanf(kSceneFarEyeLift / kSceneFarDistance) / 0.017453292f;
        s_Scene.angles = D3DXVECTOR3(pitch, kSceneFarViewYaw, 0.0f);
        gv_fov = kSceneFarFov;
        EnterScene(kSceneCleared);
    }

    // The living people ahead of the eye, which could cross the view.
    int32_t PeopleAhead()
    {
        int32_t count = 0;
        for (CBaseEntity* entity : g_pEntities)
            if (entity && entity->GetPhysicsType() == kPhysicsHuman && entity->m_vPosition.z > kSceneEye.z)
                ++count;
        return count;
    }

    // The ground under a point, or the scene's ground where no ray finds it.
    float GroundUnder(float x, float z)
    {
        const D3DXVECTOR3 hit = CHavok::CastRay(x, kSceneFarRayTop, z, x, -kSceneFarRayTop, z, nullptr);
        if (hit.y == CHavok::kRayMiss)
        {
            g_Console.Printf("CGameWorld::[Entity scene: no ground under (%.0f, %.0f); the far unit stands at %.1f]", x,
                             z, kGround);
            return kGround;
        }
        return hit.y;
    }

    void PlaceFarUnit()
    {
        const float x = kSceneEye.x + kSceneFarDistance * sinf(kSceneFarYaw);
        const float z = kSceneEye.z + kSceneFarDistance * cosf(kSceneFarYaw);
        CBaseEntity* distant = SpawnTeamEntity(-1, kSceneFarType, x, GroundUnder(x, z), z, kScenePlayerTeam, false);
        if (!distant)
        {
            FinishScene("the far unit could not be spawned; exiting");
            return;
        }
        s_Scene.distant = distant->m_ID;
        EnterScene(kSceneFarPlaced);
    }

    // Whether anything stands between the eye and the point of the far unit
    // that is looked at; a hidden imposter changes no pixel.
    void LogFarSightLine(const D3DXVECTOR3& point)
    {
        const D3DXVECTOR3& eye = s_Scene.eye;
        const D3DXVECTOR3 hit = CHavok::CastRay(eye.x, eye.y, eye.z, point.x, point.y, point.z, nullptr);
        if (hit.y == CHavok::kRayMiss)
            g_Console.Printf("CGameWorld::[Entity scene: nothing stands between the eye and the far unit]");
        else
            g_Console.Printf("CGameWorld::[Entity scene: the sight line to the far unit meets something at (%.0f, "
                             "%.0f, %.0f)]",
                             hit.x, hit.y, hit.z);
    }

    // Where the far unit's imposter shows on the screen: its body, a little
    // above its feet as for the near units (the picture stands on the
    // ground at the entity's place, smaller than its quad), with what its
    // record says.
    void AnnounceFarUnit()
    {
        const CBaseEntity* distant = SceneEntity(s_Scene.distant);
        int x = 0, y = 0;
        const D3DXVECTOR3 body(0.0f, kSceneMarkHeight, 0.0f);
        const D3DXVECTOR3 point = distant ? distant->m_vPosition + body : s_Scene.eye;
        if (!distant || !ProjectToScreen(point, &x, &y))
        {
            FinishScene("the far unit is gone; exiting");
            return;
        }
        LogFarSightLine(point);
        const ImposterRecord* record = s_Scene.distant < kImposterCount && g_ImposterSystem.m_pRecords
                                           ? &g_ImposterSystem.m_pRecords[s_Scene.distant]
                                           : nullptr;
        const D3DXVECTOR3 away(distant->m_vPosition.x - kSceneEye.x, 0.0f, distant->m_vPosition.z - kSceneEye.z);
        g_Console.Printf("CGameWorld::[Entity scene: far unit at pixel (%d, %d), %.0f units away, size %.1f, "
                         "imposter in use %d, pictured %d, on screen %d]",
                         x, y, D3DXVec3Length(&away), distant->m_Size,
                         record ? record->inUse : 0, record ? record->hasPicture : 0, record ? record->onScreen : 0);
        EnterScene(kSceneFarShown);
    }

    void RemoveFarUnit()
    {
        if (s_Scene.distant >= 0 && s_Scene.distant < kMaxEntities)
            RemoveEntity(g_pEntities[s_Scene.distant], true);
        s_Scene.distant = -1;
        EnterScene(kSceneFarRemoved);
    }
}

void RunTestEntitySceneHook()
{
    if (s_Scene.state == kSceneUnread)
        ReadSceneVariable();
    if (s_Scene.state == kSceneOff || s_Scene.state == kSceneDone)
        return;
    HoldSceneView();
    const double now = GetTimerTime();
    if (now - s_Scene.firstTime > s_Scene.seconds * 1000.0)
    {
        FinishScene("out of time; exiting");
        return;
    }
    const bool settled = now - s_Scene.stateTime >= kSceneSettleMs;
    switch (s_Scene.state)
    {
    case kSceneWaiting:
        if (g_FadeAlpha <= 0.0f && settled)
        {
            g_Console.Printf("CGameWorld::[Entity scene: empty view]");
            EnterScene(kSceneEmpty);
        }
        break;
    case kSceneEmpty:
        if (sys::FileExists(kFirstShot))
            PlaceSceneEntities();
        break;
    case kScenePlaced:
        if (settled)
            AnnounceSceneEntities();
        break;
    case kSceneShown:
        if (sys::FileExists(kSecondShot))
            ClearNearUnits();
        break;
    case kSceneCleared:
        if (settled)
        {
            g_Console.Printf("CGameWorld::[Entity scene: the near units are gone; %d people ahead]", PeopleAhead());
            EnterScene(kSceneClearShown);
        }
        break;
    case kSceneClearShown:
        if (sys::FileExists(kThirdShot))
            PlaceFarUnit();
        break;
    case kSceneFarPlaced:
        if (settled)
            AnnounceFarUnit();
        break;
    case kSceneFarShown:
        if (sys::FileExists(kFourthShot))
            RemoveFarUnit();
        break;
    case kSceneFarRemoved:
        if (settled)
        {
            g_Console.Printf("CGameWorld::[Entity scene: the far unit is gone; %d people ahead]", PeopleAhead());
            EnterScene(kSceneFarGoneShown);
        }
        break;
    case kSceneFarGoneShown:
        if (sys::FileExists(kFifthShot))
            FinishScene("done; exiting");
        break;
    default:
        break;
    }
}
