#include "world/SceneSmokeHook.h"

#include "engine/Console.h"
#include "engine/EngineState.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/ConsoleVariables.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "entities/WorldPopulation.h"
#include "world/ControlModes.h"
#include "world/Explosions.h"
#include "world/GameWorld.h"
#include "world/Weather.h"
#include "render/ProjectiveTextures.h"
#include "terrain/Water.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    const float kGround = 1523.5f;

    // A world point `distance` metres from `eye` at the given pitch (up
    // positive) and yaw (0 along +z, 90 along +x), in degrees.
    D3DXVECTOR3 Along(const D3DXVECTOR3& eye, float pitch, float yaw, float distance)
    {
        const float p = pitch * 0.017453292f, y = yaw * 0.017453292f;
        return eye + D3DXVECTOR3(sinf(y) * cosf(p), sinf(p), cosf(y) * cosf(p)) * distance;
    }

    const D3DXVECTOR3 kTerrainEye(0.0f, kGround + 400.0f, -9000.0f);
    const D3DXVECTOR3 kCoastEye(0.0f, 1300.0f, -19500.0f);
    const D3DXVECTOR3 kStreetEye(-300.0f, kGround + 60.0f, -2600.0f);
    const D3DXVECTOR3 kFountainWater(125.0f, 1524.5f, -495.0f);
    const D3DXVECTOR3 kFountainEye(125.0f, 1534.5f, -555.0f);
    const float       kFountainPitch = 9.46f;   // 10 down over 60 along

    // A traffic light at a corner of one of the demo city's crossings (its
    // controller's first light): its three lamps hang over the pavement
    // at these points; the crossing's middle lies at kCrossing.
    const D3DXVECTOR3 kTrafficLamp(-4687.0f, 1546.9f, 196.6f);
    const D3DXVECTOR3 kCrossing(-4798.0f, 1546.9f, 83.0f);
    const float       kLampYaw = 44.3f;     // Along's yaw from the crossing's middle to the lamp
    const float       kLitDrop = 2.5f;      // the middle of the lamps' drops by state

    const int32_t kWeatherClear = 0;
    const int32_t kWeatherWet = 4;

    // In the bank's frame (model units x 0.225): the eye just inside the
    // door, over the entrance half of the hall, looking in; the floor under
    // the middle light of the front row, before the counter; the safe's face
    // on the back wall under the back row of lights, in place of a sky mark,
    // which no view from inside the hall has.
    const float       kBankScale = 0.225f;
    const D3DXVECTOR3 kBankEye = D3DXVECTOR3(0.0f, 70.0f, 225.0f) * kBankScale;
    const D3DXVECTOR3 kBankLitFloor = D3DXVECTOR3(0.0f, 2.5f, 120.0f) * kBankScale;
    const D3DXVECTOR3 kBankSafe = D3DXVECTOR3(0.0f, 60.0f, -200.0f) * kBankScale;

    // The street beyond the demo fountain by the spawn, seen from 25 units
    // up and 160 south of the blast, over the fountain.
    const D3DXVECTOR3 kBlastEye(125.0f, kGround + 25.0f, -600.0f);
    const D3DXVECTOR3 kBlast(125.0f, kGround + 2.0f, -440.0f);

    constexpr uint64_t Slot(HDRFramePass pass) { return uint64_t(1) << pass; }
}

// The terrain: from 400 m over the city's south side, level, towards the
// hills and the sea along the south edge; the ground 12 degrees below the
// horizon lies about 1.9 km away.
// The water: from 250 m over the sea off the south coast, looking out to sea
// 10 degrees down; the surface 25 degrees down lies about 540 m away, over
// the sea floor.
// The reflection: on wet ground, from 10 units over the water and 60 south
// of the demo fountain on the green by the spawn (its basin's water about 32
// units across, over the rim from here), looking north down at the middle of
// that water, which lies by the water plane's height: the glancing water
// mirrors much; 20 degrees up is the sky.
// The buildings: from 60 m over the city's south side, looking north along
// a street with its street lights into the blocks; 3 degrees down the view
// meets the apartment block across the street, 12 degrees up the sky. (The
// camera's yaw turns the other way from Along's: a camera yaw of 10 looks
// along Along's -10.)
// The lamps: from the middle of a crossing, at the lamps' height, looking at
// the corner light 160 units away; its lamps are lit in one of three states,
// each drawn lower by its state's drop, so the mark is the middle drop below
// the middle lamp.
const SceneSmokeStep kSceneSmokeSteps[] = {
    { "terrain", kTerrainEye, D3DXVECTOR3(0.0f, 180.0f, 0.0f), HDR_PASS_TERRAIN, false, false,
      Along(kTerrainEye, -12.0f, 180.0f, 1000.0f), Along(kTerrainEye, 15.0f, 180.0f, 1000.0f) },
    { "water", kCoastEye, D3DXVECTOR3(-10.0f, 180.0f, 0.0f), HDR_PASS_WATER_REFLECTION, true, false,
      Along(kCoastEye, -25.0f, 180.0f, 300.0f), Along(kCoastEye, 8.0f, 180.0f, 1000.0f) },
    { "buildings", kStreetEye, D3DXVECTOR3(-4.0f, 10.0f, 0.0f), HDR_PASS_BUILDINGS, false, false,
      Along(kStreetEye, -3.0f, -10.0f, 900.0f), Along(kStreetEye, 12.0f, -10.0f, 1000.0f) },
    { "reflection", kFountainEye, D3DXVECTOR3(-kFountainPitch, 0.0f, 0.0f), HDR_PASS_WATER_REFLECTION, false, true,
      kFountainWater, Along(kFountainEye, 20.0f, 0.0f, 1000.0f) },
    { "lamps", kCrossing, D3DXVECTOR3(0.0f, -kLampYaw, 0.0f), HDR_PASS_TRAFFIC_LIGHT_SPRITES, false, false,
      kTrafficLamp - D3DXVECTOR3(0.0f, kLitDrop, 0.0f), Along(kCrossing, 20.0f, kLampYaw, 1000.0f) },
    { "bank", kBankEye, D3DXVECTOR3(-25.0f, 180.0f, 0.0f), HDR_PASS_INTERIOR_LIGHTING, false, false, kBankLitFloor,
      kBankSafe, 0, true, true },
    // The frame measures only: the buildings' street view without the
    // city's roads, foliage and buildings; without ambient occlusion, lens
    // flares and the near shadow map; without the terrain's tile update.
    { "city", kStreetEye, D3DXVECTOR3(-4.0f, 10.0f, 0.0f), HDR_PASS_ROADS, false, false,
      Along(kStreetEye, -3.0f, -10.0f, 900.0f), Along(kStreetEye, 12.0f, -10.0f, 1000.0f),
      Slot(HDR_PASS_FOLIAGE) | Slot(HDR_PASS_BUILDINGS), false, false, false, false, false, true },
    { "screenspace", kStreetEye, D3DXVECTOR3(-4.0f, 10.0f, 0.0f), HDR_PASS_SSAO, false, false,
      Along(kStreetEye, -3.0f, -10.0f, 900.0f), Along(kStreetEye, 12.0f, -10.0f, 1000.0f),
      Slot(HDR_PASS_LENS_FLARES), false, false, false, true, false, true },
    { "tiles", kStreetEye, D3DXVECTOR3(-4.0f, 10.0f, 0.0f), HDR_PASS_COUNT, false, false,
      Along(kStreetEye, -3.0f, -10.0f, 900.0f), Along(kStreetEye, 12.0f, -10.0f, 1000.0f), 0, false, false, false,
      false, true, true },
    // Last, so that no later step's frames carry its smoke.
    { "explosion", kBlastEye, D3DXVECTOR3(-8.0f, 0.0f, 0.0f), HDR_PASS_DEFERRED_PARTICLES, false, false, kBlast,
      Along(kBlastEye, 15.0f, 0.0f, 1000.0f), 0, false, false, true },
};
const int kSceneSmokeStepCount = sizeof(kSceneSmokeSteps) / sizeof(kSceneSmokeSteps[0]);

namespace
{
    enum SceneSmokeState { kSmokeUnread, kSmokeOff, kSmokeWithout, kSmokeWith, kSmokeDone };

    const double kSettleMs = 3000.0;     // the fade, the eye's adaptation and a few frames
    const int    kSettleUpdates = 12;    // enough frames to time
    const int    kBenchUpdates = 40;     // the measures' runs time more frames, for steadier means
    const int    kMeasureFrom = 2;       // the update of the state from which frames are timed
    const double kExplosionMs = 500.0;   // between an explosion step's blasts
    const int    kNightHour = 2;

    struct SceneSmoke
    {
        SceneSmokeState      state = kSmokeUnread;
        double               seconds = 0.0;
        double               firstTime = 0.0;
        double               stateTime = 0.0;
        int                  updates = 0;      // world updates in the current state
        double               measureStart = 0.0;   // the timer at the update that starts the measure
        int                  step = 0;
        bool                 bench = false;        // the measures' own steps run too
        int32_t              hour = 0, minute = 0; // the round's clock when the smoke began
        double               lastBlast = 0.0;
        float                tileLimit = 0.0f;     // gv_virtual_texture_update_limit as the round had it
    };

    SceneSmoke s_Smoke;

    void ReadVariable()
    {
        const char* text = getenv(kTestSceneVariable);
        s_Smoke.state = kSmokeOff;
        if (!text)
            return;
        double seconds = 0.0;
        if (sscanf(text, "%lf", &seconds) != 1 || seconds < 1.0 || seconds > 1200.0)
        {
            g_Console.Printf("CGameWorld::[Scene smoke: '%s' is not a number of seconds; no scene smoke]", text);
            return;
        }
        s_Smoke.seconds = seconds;
        s_Smoke.bench = getenv(kTestSceneBenchVariable) != nullptr;
        s_Smoke.state = kSmokeWithout;
    }

    // The first step from `from` on that this run plays.
    int PlayedStep(int from)
    {
        while (from < kSceneSmokeStepCount && kSceneSmokeSteps[from].benchOnly && !s_Smoke.bench)
            ++from;
        return from;
    }

    // The step with its eye, yaw and marks in the world: a step in the bank
    // is carried from the bank's frame to where the bank stands; false when
    // the world has no bank.
    bool PlaceStep(const SceneSmokeStep& step, SceneSmokeStep* placed)
    {
        *placed = step;
        if (!step.inBank)
            return true;
        CBaseEntity* bank = ResolveEntityRef(g_PlacedSpecialEntities.m_Bank);
        if (!bank)
            return false;
        D3DXVECTOR3 points[3] = { step.eye, step.changed, step.sky }, door;
        for (D3DXVECTOR3& point : points)
        {
            D3DXVECTOR3 turned;
            D3DXVec3TransformNormal(&turned, &point, &bank->m_matOrientation);
            point = bank->m_vPosition + turned;
        }
        const D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f);
        D3DXVec3TransformNormal(&door, &ahead, &bank->m_matOrientation);
        placed->eye = points[0];
        placed->changed = points[1];
        placed->sky = points[2];
        // A camera yaw of a looks along Along's -a.
        placed->angles.y = step.angles.y - atan2f(door.x, door.z) * 57.29578f;
        return true;
    }

    void Enter(SceneSmokeState state)
    {
        s_Smoke.state = state;
        s_Smoke.stateTime = GetTimerTime();
        s_Smoke.updates = 0;
    }

    void Finish(const char* line)
    {
        g_Console.Printf("CGameWorld::[Scene smoke: %s]", line);
        Enter(kSmokeDone);
        g_Engine.SetEngineState(ENGINE_STATE_EXITING);
    }

    // The step's camera, weather and clock, held against the controlled
    // unit's own and the clock's run.
    void HoldView(const SceneSmokeStep& step)
    {
        SetDynamicWeather(step.wetGround ? kWeatherWet : kWeatherClear);
        if (step.night)
            g_GameWorld.SetClock(kNightHour, 0);
        else
            g_GameWorld.SetClock(s_Smoke.hour, s_Smoke.minute);
        g_pControlledEntity = nullptr;
        g_Engine.m_vViewPosition = -step.eye;
        g_Engine.m_vViewAngles = step.angles;
    }

    // An explosion step keeps fire and smoke standing at its mark.
    void Blast(const SceneSmokeStep& step, double now)
    {
        if (!step.explosion || now - s_Smoke.lastBlast < kExplosionMs)
            return;
        s_Smoke.lastBlast = now;
        ExplosionInfo info = {};
        info.m_vPosition = step.changed;
        info.m_vDirection = D3DXVECTOR3(-1.0f, -1.0f, -1.0f);
        info.m_Size = 1.0f;
        info.m_EffectsOnly = 1;
        CreateExplosion(info);
    }

    bool ScreenPoint(const D3DXVECTOR3& point, int* x, int* y)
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

    // The mean frame time since the measure began: the frames after the
    // first two of the state, which may still carry the change.
    void LogFrameTime(const SceneSmokeStep& step, const char* variant)
    {
        const int frames = s_Smoke.updates - kMeasureFrom;
        if (frames <= 0)
            return;
        g_Console.Printf("CGameWorld::[Scene smoke: %s %s: %d frames, %.2f ms a frame]", step.name, variant, frames,
                         (GetTimerTime() - s_Smoke.measureStart) / frames);
    }

    bool SavePicture(const SceneSmokeStep& step, const char* variant)
    {
        LogFrameTime(step, variant);
        if (step.night)
            g_Console.Printf("CGameWorld::[Scene smoke: %s %s at %02d:%02d, daylight %.2f]", step.name, variant,
                             g_GameWorld.m_Hour, g_GameWorld.m_Minute, g_DaylightFactor);
        char name[128];
        snprintf(name, sizeof(name), "data\\screenshots\\SceneSmoke_%s_%s", step.name, variant);
        return SUCCEEDED(g_Engine.m_D3D.SaveScreenshot(name));
    }

    void AnnounceMarks(const SceneSmokeStep& step)
    {
        int cx = 0, cy = 0, sx = 0, sy = 0;
        if (!ScreenPoint(step.changed, &cx, &cy) || !ScreenPoint(step.sky, &sx, &sy))
            return;
        g_Console.Printf("CGameWorld::[Scene smoke: %s: changed at pixel (%d, %d), sky at pixel (%d, %d)]", step.name,
                         cx, cy, sx, sy);
    }

    // The picture of the current state is written once the view has
    // settled; false when it could not be written.
    bool TakePicture(const SceneSmokeStep& step)
    {
        if (!SavePicture(step, s_Smoke.state == kSmokeWithout ? "without" : "with"))
            return false;
        if (s_Smoke.state == kSmokeWithout)
        {
            Enter(kSmokeWith);
            return true;
        }
        AnnounceMarks(step);
        s_Smoke.step = PlayedStep(s_Smoke.step + 1);
        if (s_Smoke.step == kSceneSmokeStepCount)
        {
            Finish("done; exiting");
            return true;
        }
        Enter(kSmokeWithout);
        return true;
    }
}

bool SceneSmokeRequested()
{
    if (s_Smoke.state == kSmokeUnread)
        ReadVariable();
    return s_Smoke.state != kSmokeOff;
}

void RunSceneSmokeHook()
{
    if (!SceneSmokeRequested() || s_Smoke.state == kSmokeDone)
        return;
    const double now = GetTimerTime();
    if (s_Smoke.firstTime == 0.0)
    {
        s_Smoke.firstTime = now;
        s_Smoke.hour = g_GameWorld.m_Hour;
        s_Smoke.minute = g_GameWorld.m_Minute;
        s_Smoke.tileLimit = gv_virtual_texture_update_limit;
        s_Smoke.step = PlayedStep(0);
        if (s_Smoke.step == kSceneSmokeStepCount)
            return Finish("no step to play; exiting");
        Enter(kSmokeWithout);
    }
    if (now - s_Smoke.firstTime > s_Smoke.seconds * 1000.0)
        return Finish("out of time; exiting");
    SceneSmokeStep step;
    if (!PlaceStep(kSceneSmokeSteps[s_Smoke.step], &step))
        return Finish("the world has no bank for the bank's step; exiting");
    HoldView(step);
    Blast(step, now);
    if (s_Smoke.updates == kMeasureFrom)
        s_Smoke.measureStart = now;
    ++s_Smoke.updates;
    const bool settled = g_FadeAlpha <= 0.0f && now - s_Smoke.stateTime >= kSettleMs &&
                         s_Smoke.updates >= (s_Smoke.bench ? kBenchUpdates : kSettleUpdates);
    if (settled && !TakePicture(step))
        Finish("a picture could not be written; exiting");
}

void EmptySceneSmokePass()
{
    const bool without = s_Smoke.state == kSmokeWithout && s_Smoke.firstTime != 0.0;
    const SceneSmokeStep* step = without ? &kSceneSmokeSteps[s_Smoke.step] : nullptr;
    g_bWaterDrawSkipped = step && step->skipWater;
    g_bNearShadowMapSkipped = step && step->skipNearShadow;
    if (s_Smoke.firstTime != 0.0)
        gv_virtual_texture_update_limit = step && step->skipTileUpdate ? 0.0f : s_Smoke.tileLimit;
    if (!step)
        return;
    for (int pass = 0; pass < HDR_PASS_COUNT; ++pass)
        if (pass == step->pass || (step->alsoEmptied & Slot(static_cast<HDRFramePass>(pass))))
            g_HDRFramePasses[pass] = nullptr;
}
