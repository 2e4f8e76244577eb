#include "world/TestRoundHook.h"

#include "city/WorldStart.h"
#include "engine/Console.h"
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

#include <SDL2/SDL.h>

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
    enum SceneState { kSceneUnread, kSceneOff, kSceneWaiting, kSceneEmpty, kScenePlaced, kSceneShown, kSceneDone };

    const int32_t kSceneSoldierType = kVigilanteType;
    const int32_t kSceneVehicleType = 10;            // the tank
    const double  kSceneSettleMs = 1500.0;           // frames for the picture to settle before it is announced
    const D3DXVECTOR3 kSceneEye(0.0f, kGround + 2.0f, -560.0f);
    const D3DXVECTOR3 kSceneSoldier(-3.0f, kGround, -546.0f);
    const D3DXVECTOR3 kSceneVehicle(4.0f, kGround, -544.0f);
    const float   kSceneMarkHeight = 1.0f;           // the logged point stands this far above the feet
    const char    kFirstShot[] = "data\\screenshots\\Skarnhold_Screenshot0.bmp";
    const char    kSecondShot[] = "data\\screenshots\\Skarnhold_Screenshot1.bmp";

    struct EntityScene
    {
        SceneState state = kSceneUnread;
        double     seconds = 0.0;
        double     firstTime = 0.0;
        double     stateTime = 0.0;
        int32_t    soldier = -1;
        int32_t    vehicle = -1;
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
    // view: the scene keeps the free view instead.
    void HoldSceneView()
    {
        g_pControlledEntity = nullptr;
        g_Engine.m_vViewPosition = -kSceneEye;
        g_Engine.m_vViewAngles = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }

    void FinishScene(const char* line)
    {
        g_Console.Printf("CGameWorld::[Entity scene: %s]", line);
        EnterScene(kSceneDone);
        g_Engine.SetEngineState(ENGINE_STATE_EXITING);
    }

    void PlaceSceneEntities()
    {
        CBaseEntity* soldier = SpawnTeamEntity(-1, kSceneSoldierType, kSceneSoldier.x, kSceneSoldier.y,
                                               kSceneSoldier.z, 0, false);
        CBaseEntity* vehicle = SpawnTeamEntity(-1, kSceneVehicleType, kSceneVehicle.x, kSceneVehicle.y,
                                               kSceneVehicle.z, 0, false);
        if (!soldier || !vehicle)
        {
            FinishScene("the soldier and the vehicle could not be spawned; exiting");
            return;
        }
        s_Scene.soldier = soldier->m_ID;
        s_Scene.vehicle = vehicle->m_ID;
        EnterScene(kScenePlaced);
    }

    // Where a point a little above the entity's feet falls on the screen, in
    // the frame's view and projection.
    bool ScreenPoint(int32_t slot, int* x, int* y)
    {
        const CBaseEntity* entity = slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
        IDirect3DDevice9* device = g_Engine.m_D3D.m_pDevice;
        if (!entity || !device)
            return false;
        D3DVIEWPORT9 viewport = {};
        device->GetViewport(&viewport);
        const D3DXMATRIX identity = IdentityMatrix();
        const D3DXVECTOR3 mark = entity->m_vPosition + D3DXVECTOR3(0.0f, kSceneMarkHeight, 0.0f);
        D3DXVECTOR3 screen;
        D3DXVec3Project(&screen, &mark, &viewport, &g_matProjection, &g_matView, &identity);
        *x = static_cast<int>(screen.x);
        *y = static_cast<int>(screen.y);
        return true;
    }

    void AnnounceSceneEntities()
    {
        int sx = 0, sy = 0, vx = 0, vy = 0;
        if (!ScreenPoint(s_Scene.soldier, &sx, &sy) || !ScreenPoint(s_Scene.vehicle, &vx, &vy))
        {
            FinishScene("the soldier or the vehicle is gone; exiting");
            return;
        }
        g_Console.Printf("CGameWorld::[Entity scene: soldier at pixel (%d, %d), vehicle at pixel (%d, %d)]", sx, sy,
                         vx, vy);
        EnterScene(kSceneShown);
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
            FinishScene("done; exiting");
        break;
    default:
        break;
    }
}
