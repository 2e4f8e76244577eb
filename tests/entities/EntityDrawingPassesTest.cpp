// The entity drawing passes on the recording backend: for scripted entities
// and each pass, which entities are drawn, with which technique, level of
// detail and key constants; the human pass's own rules; and the
// render-to-texture's target handling.
#include "tests/entities/EntityDrawingFixture.h"

#include "engine/GameEngine.h"
#include "entities/EntityModels.h"
#include "entities/EntityTable.h"
#include "entities/EntityWorldServices.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/Lights.h"
#include "world/ControlModes.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

namespace
{
    // Main is the default-constructed flag set. Each of the other helpers sets exactly one field
    // on top of that default, so every table row names a single pass.
    EntityPassFlags Main() { return EntityPassFlags(); }
    EntityPassFlags Shadow() { EntityPassFlags f; f.shadow = true; return f; }
    EntityPassFlags Depth() { EntityPassFlags f; f.earlyDepth = true; return f; }
    EntityPassFlags Reflection() { EntityPassFlags f; f.reflection = true; return f; }
    EntityPassFlags CubeMap() { EntityPassFlags f; f.cubeMap = true; return f; }
    EntityPassFlags Height() { EntityPassFlags f; f.heightTexture = true; return f; }
    EntityPassFlags Interior() { EntityPassFlags f; f.interiorPass = true; return f; }

    // Spreads the flags into RenderAllGPUEntities' seven positional bools, in the order shadow,
    // earlyDepth, reflection, interiorLight, interiorPass, cubeMap, heightTexture. The case tables
    // can then name a pass by its helper rather than by a row of bools.
    void RunEntities(const EntityPassFlags& f)
    {
        RenderAllGPUEntities(f.shadow, f.earlyDepth, f.reflection, f.interiorLight, f.interiorPass, f.cubeMap,
                             f.heightTexture);
    }

    // The human pass takes the same arguments as the entity pass, except that it has no
    // heightTexture.
    void RunHumans(const EntityPassFlags& f)
    {
        RenderAllGPUHumans(f.shadow, f.earlyDepth, f.reflection, f.interiorLight, f.interiorPass, f.cubeMap);
    }

    // Selects the scene state a case switches on. In the case loop, UNDER_WATER sets
    // s_Scene.underWater and WAR_ROOM sets s_Scene.interiorModeSecond.
    enum CaseScene { PLAIN, UNDER_WATER, WAR_ROOM };

    // Keeps at most the first three recorded words, so that comparisons with Words3 ignore a
    // fourth component. A recorded (0.2, 0.4, 0.6, 1) becomes three words; a shorter vector comes
    // back whole.
    std::vector<int64_t> First3(const std::vector<int64_t>& words)
    {
        return std::vector<int64_t>(words.begin(), words.begin() + std::min<size_t>(3, words.size()));
    }
}

// Fixture for the entity pass.
class EntityDrawingPasses : public EntityDrawingTest
{
protected:
    void SetUp() override
    {
        EntityDrawingTest::SetUp();
        // Every test starts with level-0 models of these eight types installed, each described
        // with 1 as DescribeType's second argument.
        for (int type : { 1, 3, 8, 10, 16, 185, 224, 264 })
        {
            InstallModel(type, 0);
            DescribeType(type, 1);
        }
    }
};

// One entity, one pass: drawn with the technique, or (null) not drawn.
TEST_F(EntityDrawingPasses, EachPassDrawsWhatItShouldWithItsTechnique)
{
    // One row of the pass table. A null technique means the entity must not be drawn at all.
    struct Case
    {
        const char*     what;
        EntityPassFlags pass;
        int             type, physics;
        // Used twice, both as the entity's x position and as its camera distance, so the distance
        // rules see exactly this value.
        float           distance;
        bool            torch, reverse, inView;
        CaseScene       scene;
        const char*     technique;
    };
    // The early-depth pair brackets the cut-off in the second case name: for size 10, 10 x 0.225 x
    // 16 = 36. An entity at 30 is drawn and one at 37 is not.
    const Case kCases[] = {
        { "prop, main", Main(), 1, 1, 50, false, false, true, PLAIN, "GPUDropshipNoSelfShadowProp" },
        { "vehicle, main", Main(), 3, 3, 50, false, false, true, PLAIN, "GPUDropshipNoSelfShadowVehicle" },
        { "vehicle with a torch", Main(), 3, 3, 50, true, false, true, PLAIN, "GPUDropshipNoSelfShadow_2LightsVehicle" },
        { "prop with a torch", Main(), 1, 1, 50, true, false, true, PLAIN, "GPUDropshipNoSelfShadow_2LightsProp" },
        { "monster, main", Main(), 8, 8, 50, false, false, true, PLAIN, "GPUDropshipNoSelfShadow" },
        { "out of view", Main(), 1, 1, 50, false, false, false, PLAIN, nullptr },
        { "a human is the human pass's", Main(), 1, 2, 50, false, false, true, PLAIN, nullptr },
        { "cash pickup glows", Main(), 224, 1, 50, false, false, true, PLAIN, "GPUDropshipGlow" },
        { "cash pickup under water", Main(), 224, 1, 50, false, false, true, UNDER_WATER, "GPUDropshipGlow" },
        { "cash pickup in the shadow", Shadow(), 224, 1, 50, false, false, true, PLAIN, "GPUCharacterShadowFogOfWar" },
        { "under water", Main(), 1, 1, 50, false, false, true, UNDER_WATER, "GPUDropshipUnderwater" },
        { "vehicle at 300 in the reflection", Reflection(), 3, 3, 300, false, false, true, PLAIN, nullptr },
        { "building at 1000 in the reflection", Reflection(), 10, 0, 1000, false, false, true, PLAIN, "GPUDropshipReflection" },
        { "reflection under water", Reflection(), 10, 0, 100, false, false, true, UNDER_WATER, "GPUDropshipReflectionUnderwater" },
        { "shadow", Shadow(), 1, 1, 50, false, false, true, PLAIN, "GPUCharacterShadowFogOfWar" },
        { "shadow, reversed winding", Shadow(), 1, 1, 50, false, true, true, PLAIN, "GPUCharacterShadowFogOfWarReverseWinding" },
        { "beyond the shadow distance", Shadow(), 1, 1, 400, false, false, true, PLAIN, nullptr },
        { "a lamp casts its shadow from anywhere", Shadow(), 185, 1, 400, false, false, false, PLAIN, "GPUCharacterShadowFogOfWar" },
        { "early depth, near", Depth(), 1, 1, 30, false, false, true, PLAIN, "GPUCharacterPostProcess" },
        { "early depth, beyond size x 0.225 x 16", Depth(), 1, 1, 37, false, false, true, PLAIN, nullptr },
        { "height: a building", Height(), 10, 0, 30, false, false, true, PLAIN, "GPUCharacterHeightTexture" },
        { "height: a prop is not", Height(), 1, 1, 30, false, false, true, PLAIN, nullptr },
        { "cube map", CubeMap(), 1, 1, 30, false, false, true, PLAIN, "GPUDropshipCubeMap" },
        { "the test sphere is not in its own cube map", CubeMap(), 264, 1, 30, false, false, true, PLAIN, nullptr },
        { "interior pass", Interior(), 1, 1, 50, false, false, true, PLAIN, "GPUDropshipInteriorFourLights" },
        { "war room: the table", Main(), 16, 1, 50, false, false, true, WAR_ROOM, "GPUDropshipNightLighting" },
        { "war room: nothing else", Main(), 1, 1, 50, false, false, true, WAR_ROOM, nullptr },
        { "the table outside the war room", Main(), 16, 1, 50, false, false, true, PLAIN, nullptr },
    };
    // Each case starts from a fresh EntityPassScene and reuses slot 40. The slot is emptied at the
    // end, so every case sees a single entity.
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        s_Scene = EntityPassScene();
        s_Scene.underWater = c.scene == UNDER_WATER;
        s_Scene.interiorModeSecond = c.scene == WAR_ROOM;
        // Pass and type come from the row, and the distance feeds both the position and the camera
        // distance.
        CDrawnEntity* e = Place(40, c.type, c.physics, D3DXVECTOR3(c.distance, 0, 0), c.distance);
        e->m_FlashLightRemaining = c.torch ? 500.0 : 0.0;
        e->m_bReverseWinding = c.reverse;
        e->m_bInView = c.inView;
        // Clearing the journal first means Techniques() and the draw count report only this case's
        // run.
        Journal()->Clear();
        RunEntities(c.pass);
        const std::vector<std::string> expected =
            c.technique ? std::vector<std::string>{ c.technique } : std::vector<std::string>{};
        // The whole list of techniques set is compared, so the pass must set exactly the expected
        // one, or none.
        EXPECT_EQ(Techniques(), expected);
        // The interior pass draws only the interior subsets, which the box has not.
        EXPECT_EQ(Journal()->Count("DrawPrimitive") > 0, c.technique != nullptr && !c.pass.interiorPass);
        // Emptying the slot keeps this case's entity out of the next case's walk.
        g_pEntities[40] = nullptr;
    }
}

// The walk is in slot order, every entity gets its own placement, and the
// vertex declaration the pass found is back when it ends.
TEST_F(EntityDrawingPasses, WalksTheTableInSlotOrderAndRestoresTheDeclaration)
{
    // The entities are placed out of slot order, 700 before 3. Slot 300 is marked out of view, so
    // only x 3 and then x 7 may be placed.
    Place(700, 1, 1, D3DXVECTOR3(7, 0, 0), 20);
    Place(3, 1, 1, D3DXVECTOR3(3, 0, 0), 20);
    Place(300, 3, 3, D3DXVECTOR3(30, 0, 0), 20)->m_bInView = false;
    // A null declaration beforehand makes the pass's final restore show up as a
    // SetVertexDeclaration with 0.
    m_Device.Device()->SetVertexDeclaration(nullptr);
    Journal()->Clear();
    RunEntities(Main());
    EXPECT_EQ(PlacedX(), (std::vector<float>{ 3.0f, 7.0f }));
    // The entity declaration must be set before the first draw, and the null one restored after
    // it.
    const int set = Journal()->Find("SetVertexDeclaration", { JournalObject(g_pEntityVertexDeclaration) });
    const int back = Journal()->FindLast("SetVertexDeclaration", { 0 });
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ set, Journal()->Find("DrawPrimitive"), back }));

    // Without the robot effect nothing at all happens.
    pRobotsEffect = nullptr;
    // Runs with the robot effect set to null.
    Journal()->Clear();
    RunEntities(Main());
    // The journal must stay completely empty: no state changes and no draws.
    EXPECT_EQ(Journal()->Size(), 0u);
    // Restores the fixture's effect so that teardown and later tests find it in place.
    pRobotsEffect = m_pRobotsEffect;
}

// Level 1 from size x scale x 0.225 x 12 + 30 (57 for size 10), never for
// the controlled entity; a missing level-1 mesh keeps level 0.
TEST_F(EntityDrawingPasses, FarEntitiesUseTheirSecondLevelOfDetail)
{
    // Level 0 of type 1 was installed in SetUp; the next line adds level 1.
    CD3DSkinnedMesh* near = pEntityModels[1][0];
    CD3DSkinnedMesh* far = InstallModel(1, 1);
    struct Case { float distance; bool controlled; CD3DSkinnedMesh* mesh; };
    // With the threshold 10 x 0.225 x 12 + 30 = 57, distance 56 keeps level 0 and 57 switches to
    // level 1. The controlled entity keeps level 0 even at 500.
    const Case kCases[] = { { 56, false, near }, { 57, false, far }, { 500, true, near } };
    for (const Case& c : kCases)
    {
        CDrawnEntity* e = Place(5, 1, 1, D3DXVECTOR3(0, 0, 0), c.distance);
        s_Scene.controlled = c.controlled ? e : nullptr;
        // Checks both the chooser and that the pass actually binds the chosen mesh's vertex buffer
        // to stream 0.
        EXPECT_EQ(ChooseEntityLod(e, 1, Main(), s_Scene), c.mesh == far ? 1 : 0) << c.distance;
        Journal()->Clear();
        RunEntities(Main());
        EXPECT_GE(Journal()->Count("SetStreamSource", { 0, JournalObject(c.mesh->m_pVertexBuffer) }), 1)
            << c.distance;
    }
    // The height pass takes level 1 whenever it exists.
    CDrawnEntity* building = Place(6, 1, 0, D3DXVECTOR3(0, 0, 0), 1);
    // The building sits at distance 1, far below 57, yet the height pass still picks level 1
    // because type 1 has one.
    EXPECT_EQ(ChooseEntityLod(building, 1, Height(), s_Scene), 1);
    EXPECT_EQ(ChooseEntityLod(building, 3, Main(), s_Scene), 0);   // type 3 has no level 1
}

// Vehicle constants come from the truck's lamp values, colour and position. The cash pickup's
// luminosity comes from the hour of day.
TEST_F(EntityDrawingPasses, VehicleLampsMarkerColourAndTheCashGlow)
{
    CDrawnEntity* truck = Place(9, 3, 3, D3DXVECTOR3(1, 2, 3), 20);
    truck->m_LampsAndSteering[0] = 0.5f;   // brake light
    truck->m_LampsAndSteering[1] = 0.3f;   // headlight
    truck->m_Color = D3DXCOLOR(0.2f, 0.4f, 0.6f, 1.0f);
    RunEntities(Main());
    // The lamp values 0.3 and 0.5 are expected to arrive as 3.0 and 2.5 respectively.
    EXPECT_EQ(LastSet("gVehicleHeadlightScaleFactor"), std::vector<int64_t>{ JournalFloat(3.0f) });
    EXPECT_EQ(LastSet("gVehicleBrakelightScaleFactor"), std::vector<int64_t>{ JournalFloat(2.5f) });
    EXPECT_EQ(First3(LastSet("gUnitMarkerColor")), Words3(0.2f, 0.4f, 0.6f));
    // The translation handed to the shader is the placed position (1, 2, 3).
    EXPECT_EQ(First3(LastSet("gGPUCharacterTranslation")), Words3(1, 2, 3));
    // Empties the truck's slot so that only the pickup is drawn in the loop below.
    g_pEntities[9] = nullptr;

    // The pickup glows green only after hour 16: (0, (h - 16) / 64, 0).
    Place(11, 224, 1, D3DXVECTOR3(0, 0, 0), 20);
    // Hours 15 and 16 give no green. Hour 20 gives (20 - 16) / 64 = 0.0625.
    struct Glow { float hour; float green; };
    for (const Glow& g : { Glow{ 15.0f, 0.0f }, Glow{ 16.0f, 0.0f }, Glow{ 20.0f, 0.0625f } })
    {
        s_Scene.hourOfDay = g.hour;
        Journal()->Clear();
        RunEntities(Main());
        // The luminosity value is looked up relative to the journal position where the glow
        // technique was set.
        const int glowing = Journal()->Find("EffectSetTechnique:GPUDropshipGlow");
        ASSERT_GE(glowing, 0);
        EXPECT_EQ(First3(LastSet("gLuminosityColor", glowing)), Words3(0, g.green, 0)) << g.hour;
    }
}

// ---------------------------------------------------------------------------
// The human pass.

class HumanDrawingPasses : public EntityDrawingTest
{
protected:
    // Installs the human body and a weapon model. It points weapon row 3's view model at model 80
    // and routes the world's cell lookup to s_Cell, saving the row and the services for TearDown.
    void SetUp() override
    {
        EntityDrawingTest::SetUp();
        m_pBody = InstallModel(2, 0, 16);
        m_pWeapon = InstallModel(80, 0);
        DescribeType(2, 2);
        m_SavedRow = g_WeaponTable[3];
        g_WeaponTable[3].m_ViewModel = 80;
        m_SavedServices = g_EntityWorldServices;
        // The lambda captures nothing and reads the static s_Cell, so tests move a soldier in or
        // out of a building just by assigning it.
        g_EntityWorldServices.m_pfnFindCellAtPoint = [](float, float, float) { return s_Cell; };
        // -1 stands for outside every cell, and each test starts there.
        s_Cell = -1;
    }
    // Restores the weapon row and the world services before the base teardown.
    void TearDown() override
    {
        g_WeaponTable[3] = m_SavedRow;
        g_EntityWorldServices = m_SavedServices;
        EntityDrawingTest::TearDown();
    }

    // Places a type-2 human with no ragdoll and no seat, holding weapon 3 in slot 0, so the weapon
    // model 80 is drawn with it.
    CDrawnEntity* Soldier(int slot, float distance)
    {
        CDrawnEntity* e = Place(slot, 2, 2, D3DXVECTOR3(distance, 0, 0), distance);
        e->m_Ragdoll = -1;
        e->m_Seat = -1;
        e->m_CurrentSlot = 0;
        e->m_Inventory[0].m_Weapon = 3;
        return e;
    }
    // Draws are counted as binds of the mesh's vertex buffer to stream 0: the body here, the
    // weapon on the next line.
    int BodyDraws() { return Journal()->Count("SetStreamSource", { 0, JournalObject(m_pBody->m_pVertexBuffer) }); }
    int WeaponDraws() { return Journal()->Count("SetStreamSource", { 0, JournalObject(m_pWeapon->m_pVertexBuffer) }); }

    CD3DSkinnedMesh*      m_pBody = nullptr;
    CD3DSkinnedMesh*      m_pWeapon = nullptr;
    WeaponDefinition      m_SavedRow;
    EntityWorldServices   m_SavedServices;
    static int32_t        s_Cell;
};

// Outside every cell until a test says otherwise.
int32_t HumanDrawingPasses::s_Cell = -1;

TEST_F(HumanDrawingPasses, TechniqueByPassAndRagdoll)
{
    struct Case { EntityPassFlags pass; bool ragdoll; bool underWater; bool torch; const char* technique; };
    const Case kCases[] = {
        { Shadow(), true, false, false, "RenderRagdollShadow" },
        { Shadow(), false, false, false, "RenderHumanShadow" },
        { Depth(), false, false, false, "RenderHumanPostProcess" },
        { Reflection(), false, true, false, "RenderHumanReflectionUnderwater" },
        { Reflection(), true, false, false, "RenderRagdollReflection" },
        { Main(), false, true, false, "RenderHumanUnderwater" },
        { CubeMap(), false, false, false, "RenderHumanCubeMap" },
        { Main(), true, false, false, "RenderRagdoll_SkinShader" },
        { Main(), false, false, true, "RenderHuman_SkinShader2Lights" },
        { Main(), false, false, false, "RenderHuman_SkinShader" },
    };
    // Each case uses a fresh scene and the same slot 20. The chooser is checked directly first,
    // then the technique the real pass set last.
    for (const Case& c : kCases)
    {
        s_Scene = EntityPassScene();
        s_Scene.underWater = c.underWater;
        CDrawnEntity* e = Soldier(20, 30);
        // m_bGPUAnimated selects between the Ragdoll and Human technique families.
        e->m_bGPUAnimated = c.ragdoll;
        e->m_FlashLightRemaining = c.torch ? 100.0 : 0.0;
        EXPECT_STREQ(ChooseHumanTechnique(e, c.pass, s_Scene, false), c.technique);
        Journal()->Clear();
        RunHumans(c.pass);
        EXPECT_EQ(Techniques().back(), c.technique);
    }
}

// The first-person view hides the player's body but not its weapon in the
// main pass; the body still casts its shadow.
TEST_F(HumanDrawingPasses, FirstPersonHidesTheBodyButNotTheWeaponOrTheShadow)
{
    // The player stands at distance 0 as the controlled entity.
    CDrawnEntity* player = Soldier(1, 0);
    s_Scene.controlled = player;
    s_Scene.firstPersonCamera = true;
    RunHumans(Main());
    // In first person the main pass leaves out the body but still draws the weapon.
    EXPECT_EQ(BodyDraws(), 0);
    EXPECT_GE(WeaponDraws(), 1);

    Journal()->Clear();
    // The shadow pass ignores the first-person rule.
    RunHumans(Shadow());
    EXPECT_GE(BodyDraws(), 1);

    s_Scene.firstPersonCamera = false;
    Journal()->Clear();
    RunHumans(Main());
    EXPECT_GE(BodyDraws(), 1);
    EXPECT_GE(WeaponDraws(), 1);

    // The empty hand, a seat or death: no weapon.
    player->m_State = kStateDead;
    Journal()->Clear();
    RunHumans(Main());
    // A dead player draws no weapon even in third person.
    EXPECT_EQ(WeaponDraws(), 0);
}

// Inside a building (a visibility cell) a human belongs to the interior
// pass and the depth-like passes; outside every cell never to the interior
// pass.
TEST_F(HumanDrawingPasses, VisibilityCellsDecideBetweenMainAndInteriorPass)
{
    // insideDrawn is checked with the lookup returning cell 2, outsideDrawn with it returning -1.
    struct Case { EntityPassFlags pass; bool insideDrawn; bool outsideDrawn; };
    const Case kCases[] = {
        { Main(), false, true },   { CubeMap(), false, true }, { Interior(), true, false },
        { Shadow(), true, true },  { Depth(), true, true },    { Reflection(), true, true },
    };
    Soldier(4, 10);
    for (const Case& c : kCases)
    {
        s_Cell = 2;
        EXPECT_EQ(ShouldDrawHuman(g_pEntities[4], c.pass, s_Scene), c.insideDrawn);
        s_Cell = -1;
        EXPECT_EQ(ShouldDrawHuman(g_pEntities[4], c.pass, s_Scene), c.outsideDrawn);
    }
}

TEST_F(HumanDrawingPasses, DistanceRulesAndLevelOfDetail)
{
    // Installs a level-1 body for type 2, with the same 16 as level 0.
    CD3DSkinnedMesh* far = InstallModel(2, 1, 16);
    // Starts at 101, just past the reflection limit of 100.
    CDrawnEntity* e = Soldier(7, 101);
    EXPECT_FALSE(ShouldDrawHuman(e, Reflection(), s_Scene));   // beyond 100 in the reflection
    s_Scene.controlled = e;
    EXPECT_TRUE(ShouldDrawHuman(e, Reflection(), s_Scene));    // ... unless it is the player
    s_Scene.controlled = nullptr;
    e->m_CameraDistance = 46.0f;                                // size 10 x 0.225 x 20 = 45
    EXPECT_FALSE(ShouldDrawHuman(e, Depth(), s_Scene));
    e->m_CameraDistance = 400.0f;                               // beyond the shadow distance (300)
    EXPECT_FALSE(ShouldDrawHuman(e, Shadow(), s_Scene));
    // Level 1 from (10 x 0.225 x 12 + 30) = 57; the shadow pass always.
    e->m_CameraDistance = 56.0f;
    EXPECT_EQ(ChooseHumanLod(e, 2, Main(), s_Scene), 0);
    EXPECT_EQ(ChooseHumanLod(e, 2, Shadow(), s_Scene), 1);
    e->m_CameraDistance = 57.0f;
    EXPECT_EQ(ChooseHumanLod(e, 2, Main(), s_Scene), 1);
    Journal()->Clear();
    RunHumans(Main());
    // The main pass must really bind the level-1 body once the distance reaches 57.
    EXPECT_GE(Journal()->Count("SetStreamSource", { 0, JournalObject(far->m_pVertexBuffer) }), 1);
    // The scope hides the player in the main pass but not in its shadow.
    s_Scene.controlled = e;
    s_Scene.scope = true;
    EXPECT_FALSE(ShouldDrawHuman(e, Main(), s_Scene));
    // Brought close so that the shadow check depends on the scope alone.
    e->m_CameraDistance = 10.0f;
    EXPECT_TRUE(ShouldDrawHuman(e, Shadow(), s_Scene));
}

// ---------------------------------------------------------------------------
// Render to texture.

class EntityToTexture : public EntityDrawingTest
{
protected:
    // A minimal record: model type 1 at level 0, lit from +y, a 32 x 32 viewport, with slot and
    // shadow source at -1.
    RenderToTextureRecord Record(IDirect3DTexture9* target)
    {
        RenderToTextureRecord r = {};
        r.m_pTarget = target;
        r.m_ModelType = 1;
        r.m_Lod = 0;
        r.m_vLightDirection = D3DXVECTOR3(0, 1, 0);
        r.m_Viewport = { 0, 0, 32, 32 };
        r.m_EntitySlot = -1;
        r.m_ShadowSource = -1;
        return r;
    }
};

TEST_F(EntityToTexture, ASurfaceThatFailsDrawsNothingAndKeepsTheTarget)
{
    InstallModel(1, 0);
    IDirect3DSurface9* before = nullptr;
    ASSERT_EQ(m_Device.Device()->GetRenderTarget(0, &before), S_OK);
    IDirect3DTexture9* plain = nullptr;   // not a render target: it cannot be bound
    ASSERT_EQ(m_Device.Device()->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain, nullptr), S_OK);
    Journal()->Clear();
    // A failed surface must abort before any clear or draw, leave the bound target as it was, and
    // write the log line checked below.
    g_Engine.RenderEntityToTexture(Record(plain));
    EXPECT_EQ(Journal()->Count("DrawPrimitive"), 0);
    EXPECT_EQ(Journal()->Count("Clear"), 0);
    IDirect3DSurface9* after = nullptr;
    ASSERT_EQ(m_Device.Device()->GetRenderTarget(0, &after), S_OK);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(Log().find("textureSurf FAILED GetRenderTarget() in RenderEntityToTexture()") != std::string::npos);
    // GetRenderTarget adds a reference to the surface it returns, so each surface obtained here is
    // released.
    after->Release();

    // A real target: drawn into it with its technique, then the old one back.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_Device.Device()->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                               &target, nullptr), S_OK);
    Journal()->Clear();
    RenderToTextureRecord record = Record(target);
    // The mirror flag selects the Mirror variant of the render-to-texture technique.
    record.m_bMirror = true;
    g_Engine.RenderEntityToTexture(record);
    EXPECT_EQ(Techniques(), std::vector<std::string>{ "GPUDropshipRenderToTextureNoSelfShadowMirror" });
    EXPECT_GE(Journal()->Count("DrawPrimitive"), 1);
    ASSERT_EQ(m_Device.Device()->GetRenderTarget(0, &after), S_OK);
    EXPECT_EQ(after, before);
    after->Release();
    // Releases the original target and both textures created by this test.
    before->Release();
    target->Release();
    plain->Release();
}

// Under interior lighting the lit buildings get every light that reaches
// them (up to ten), every other entity the nearest two.
TEST_F(EntityDrawingPasses, InteriorLightsHandedToEachEntity)
{
    // The global light table is saved here and restored at the end, so other tests see it
    // unchanged.
    const int32_t savedCount = g_LightCount;
    LightRecord saved[12];
    for (int i = 0; i < 12; ++i)
        saved[i] = g_LightRecords[i];
    // Twelve active lights at x 0 to 11, each with radius 50, so every one reaches an entity boxed
    // at the origin.
    for (int i = 0; i < 12; ++i)
    {
        g_LightRecords[i] = LightRecord();
        g_LightRecords[i].active = 1;
        g_LightRecords[i].position = D3DXVECTOR3(static_cast<float>(i), 0, 0);
        g_LightRecords[i].radius = 50.0f;
    }
    g_LightCount = 12;
    InstallModel(185, 0);
    struct Case { int type; int lights; };
    // Type 185 is capped at ten of the twelve lights; type 1 gets two.
    for (const Case& c : { Case{ 185, 10 }, Case{ 1, 2 } })
    {
        CDrawnEntity* e = Place(30, c.type, 1, D3DXVECTOR3(0, 0, 0), 20);
        // Gives the entity a box of extent 5 to test against the light spheres.
        e->m_Box = OrientedBox(IdentityMatrix(), D3DXVECTOR3(5, 5, 5));
        s_Scene.indoorLevel = true;   // interior lighting in the main pass
        Journal()->Clear();
        RunEntities(Main());
        EXPECT_EQ(LastSet("interiorLightCount"), std::vector<int64_t>{ c.lights }) << c.type;
        // Empties slot 30 so that the next case's entity is the only one drawn.
        g_pEntities[30] = nullptr;
    }
    for (int i = 0; i < 12; ++i)
        g_LightRecords[i] = saved[i];
    g_LightCount = savedCount;
}
