// The world crosshair: when it shows, how it grows with the distance, the
// square it lays facing the eye, and what the program hands it each frame
// (aim, picked point, picture, sprite effect) as the HDR frame draws it.
#include "render/WorldCrosshair.h"

#include "engine/Console.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/PlayerView.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "render/HDRFrameHooks.h"
#include "tests/render/HDRTestFrame.h"
#include "ui/GUI.h"
#include "world/ControlModes.h"
#include "world/Robot.h"
#include "world/WorldPicking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Each row gives the five inputs and the expected answer. Aiming alone, or first person with noGui
// at 1, shows the crosshair. Neither aim nor first person hides it, and so does a zoom, a finished
// round or noGui at 2.
TEST(WorldCrosshair, ShowsWhileAimingOrInFirstPerson)
{
    struct Case { bool aiming, firstPerson, zoomed, roundOver; float noGui; bool shows; };
    const Case kCases[] = {
        { true, false, false, false, 0.0f, true },  { false, true, false, false, 1.0f, true },
        { false, false, false, false, 0.0f, false }, { true, true, true, false, 0.0f, false },
        { true, false, false, true, 0.0f, false },  { true, false, false, false, 2.0f, false },
    };
    // Streaming the inputs into the failure message names the row that failed, since all rows run
    // in one test.
    for (const Case& c : kCases)
        EXPECT_EQ(ShouldDrawCrosshair(c.aiming, c.firstPerson, c.zoomed, c.roundOver, c.noGui), c.shows)
            << c.aiming << c.firstPerson << c.zoomed << c.roundOver << c.noGui;
}

// The rows expect 5 up to 20 units, then a tenth of a unit more for each unit beyond, so 120 gives
// 5 + 100 × 0.1 = 15. With the headset the size doubles: 10 at 10 units and 30 at 120.
TEST(WorldCrosshair, GrowsBeyondTwentyUnits)
{
    struct Case { float distance; bool headset; float size; };
    const Case kCases[] = { { 0.0f, false, 5.0f },   { 20.0f, false, 5.0f }, { 120.0f, false, 15.0f },
                            { 120.0f, true, 30.0f }, { 10.0f, true, 10.0f } };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(ComputeCrosshairSize(c.distance, c.headset), c.size) << c.distance << c.headset;
}

// A square of side 8 has a half diagonal of 4√2 ≈ 5.657, so every corner sits that far from the
// centre and in the plane square to the line towards the eye. The three eyes look from an oblique
// angle, from straight above along y, and level along x.
TEST(WorldCrosshair, SquareFacesTheEye)
{
    const D3DXVECTOR3 centre(10.0f, 2.0f, 30.0f);
    const D3DXVECTOR3 eyes[] = { D3DXVECTOR3(0.0f, 5.0f, 0.0f), D3DXVECTOR3(10.0f, 50.0f, 30.0f),
                                 D3DXVECTOR3(-40.0f, 2.0f, 30.0f) };
    for (const D3DXVECTOR3& eye : eyes)
    {
        // Six vertices make two triangles, the same count the frame draws with DrawPrimitiveUP.
        SpriteVertex vertices[6];
        BuildCrosshairSquare(centre, eye, 8.0f, vertices);
        D3DXVECTOR3 toEye = eye - centre;
        D3DXVec3Normalize(&toEye, &toEye);
        for (const SpriteVertex& v : vertices)
        {
            D3DXVECTOR3 offset = v.position - centre;
            EXPECT_NEAR(D3DXVec3Length(&offset), 4.0f * std::sqrt(2.0f), 1e-3f) << eye.y;
            // A zero dot product with the unit direction to the eye means the corner lies in the
            // plane facing the eye.
            EXPECT_NEAR(D3DXVec3Dot(&offset, &toEye), 0.0f, 1e-3f) << eye.y;
        }
        // Vertices 0 and 1 share one edge of the square, so their distance is the full side of 8.
        D3DXVECTOR3 edge = vertices[1].position - vertices[0].position;
        EXPECT_NEAR(D3DXVec3Length(&edge), 8.0f, 1e-3f);
    }
}

namespace
{
    // This is the effect source that D3DXCreateEffect compiles in SetUp. It declares
    // colorMapTexture so BoundCrosshair can read back which picture the pass bound. Its technique
    // carries the name the journal records as EffectSetTechnique:WorldCrosshair. The pixel shader
    // writes plain white, because the recording backend checks calls and not pixels.
    const char kSpriteEffect[] = R"(
texture colorMapTexture;

fragment PS_Crosshair
{
    layout(location = 0) out vec4 o_Color;
    void main()
    {
        o_Color = vec4(1.0);
    }
}

technique WorldCrosshair
{
    pass P0 { PixelShader = PS_Crosshair; }
}
)";


    // Releases only when the pointer is set and then nulls it, so releasing a slot twice or
    // releasing one that was never created does nothing.
    template <typename T> void ReleaseObject(T*& object)
    {
        if (object)
            object->Release();
        object = nullptr;
    }

    // The game's state that the program hands the crosshair each frame: a
    // controlled soldier, its aim, the picked world point, the robots' sprite
    // effect and declaration, and the GUI's crosshair pictures, on the HDR
    // frame's recording device. All of it is put back at the end.
    class WorldCrosshairFrame : public testing::Test
    {
    protected:
        // The order is: device first, then this fixture's effect, declaration and pictures, then
        // the game's globals saved before any of them is overwritten. TearDown puts the saved
        // values back.
        void SetUp() override
        {
            ASSERT_TRUE(m_Frame.Ready()) << m_Frame.Error();
            ASSERT_EQ(m_Frame.CreateAndReset(), S_OK);
            IDirect3DDevice9* device = m_Frame.Device();
            ID3DXBuffer* errors = nullptr;
            // sizeof counts the string's terminating null, so one is subtracted to hand the
            // compiler only the source text.
            HRESULT hr = D3DXCreateEffect(device, kSpriteEffect, sizeof(kSpriteEffect) - 1, nullptr, nullptr, 0,
                                          nullptr, &m_pEffect, &errors);
            // Compiler messages count as a failure even when the call returns S_OK, and the buffer
            // is released either way.
            if (errors)
            {
                ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
                errors->Release();
            }
            ASSERT_EQ(hr, S_OK);
            ASSERT_EQ(device->CreateVertexDeclaration(kRobotVertexElements, &m_pDeclaration), S_OK);
            // Each GUI crosshair slot gets its own 16×16 texture. Only their identities are
            // compared later, so their contents are never filled.
            for (IDirect3DTexture9*& picture : m_Crosshairs)
                ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture, nullptr),
                          S_OK);
            m_pSavedEffect = pRobotsEffect;
            m_pSavedDeclaration = g_pRobotVertexDeclaration;
            m_pSavedControlled = g_pControlledEntity;
            m_SavedPick = g_CursorPick;
            m_SavedView = g_PlayerView;
            m_SavedZoom = g_ZoomFlag;
            m_SavedCursorType = g_Engine.m_GameSettings.m_CursorType;
            for (int i = 0; i < kGUICrosshairTextures; ++i)
                m_SavedSlots[i] = g_Engine.m_GUI.textures[kGUITextureCrosshair1 + i];
            // Identity view and projection matrices give the crosshair's math defined input on a
            // frame that draws no scene.
            D3DXMatrixIdentity(&g_matView);
            D3DXMatrixIdentity(&g_matProjection);

            pRobotsEffect = m_pEffect;
            g_pRobotVertexDeclaration = m_pDeclaration;
            m_Soldier.m_Seat = -1;
            // A controlled entity is one of the conditions for drawing;
            // NothingIsDrawnWithoutAimOrPicture removes it.
            g_pControlledEntity = &m_Soldier;
            g_PlayerView.m_bAiming = true;
            g_ZoomFlag = 0;
            g_CursorPick.m_vPoint = kPicked;
            g_Engine.m_GameSettings.m_CursorType = 0;
            for (int i = 0; i < kGUICrosshairTextures; ++i)
                g_Engine.m_GUI.textures[kGUITextureCrosshair1 + i] = m_Crosshairs[i];
            // Installing RenderWorldCrosshair in the crosshair slot makes RunFrame call it at that
            // point of the HDR frame.
            g_HDRFramePasses[HDR_PASS_CROSSHAIR] = RenderWorldCrosshair;
        }
        // The globals are restored before the fixture's objects are released, so no global still
        // names a released effect, declaration or picture once TearDown returns.
        void TearDown() override
        {
            pRobotsEffect = m_pSavedEffect;
            g_pRobotVertexDeclaration = m_pSavedDeclaration;
            g_pControlledEntity = m_pSavedControlled;
            g_CursorPick = m_SavedPick;
            g_PlayerView = m_SavedView;
            g_ZoomFlag = m_SavedZoom;
            g_Engine.m_GameSettings.m_CursorType = m_SavedCursorType;
            for (int i = 0; i < kGUICrosshairTextures; ++i)
                g_Engine.m_GUI.textures[kGUITextureCrosshair1 + i] = m_SavedSlots[i];
            // FillHDRFrameInputs copies the effect and declaration into g_HDRSpriteEffect, as the
            // hand-over test checks. Resetting it drops those pointers before the effect is
            // released.
            g_HDRSpriteEffect = HDRSpriteEffect();
            for (IDirect3DTexture9*& picture : m_Crosshairs)
                ReleaseObject(picture);
            ReleaseObject(m_pDeclaration);
            ReleaseObject(m_pEffect);
        }

        // One frame as the render step runs it: the program's fill of the
        // inputs, then the HDR frame.
        void RunGameFrame()
        {
            // The fill runs before the journal is cleared, so the journal holds only the calls the
            // HDR frame makes.
            FillHDRFrameInputs(g_Engine);
            m_Frame.Journal()->Clear();
            m_Frame.RunFrame();
        }
        // Returns 0 when the WorldCrosshair technique was never set. It returns 1 when the
        // technique was set exactly once and a two-triangle SpriteVertex triangle-list draw was
        // recorded after it. Any other pattern returns -1, so a doubled pass or a pass without its
        // draw fails the equality checks.
        int CrosshairDraws() const
        {
            CGraphicsJournal* journal = m_Frame.Journal();
            int technique = journal->Find("EffectSetTechnique:WorldCrosshair");
            if (technique < 0)
                return 0;
            return journal->Count("EffectSetTechnique:WorldCrosshair") == 1 &&
                           journal->Find("DrawPrimitiveUP", { D3DPT_TRIANGLELIST, 2, sizeof(SpriteVertex) },
                                         technique) > technique
                       ? 1
                       : -1;
        }
        IDirect3DBaseTexture9* BoundCrosshair() const
        {
            IDirect3DBaseTexture9* texture = nullptr;
            // ID3DXEffect::GetTexture adds a reference to what it returns. Releasing it at once
            // keeps the count balanced, and the effect still holds the texture, so the pointer
            // stays valid for comparison.
            m_pEffect->GetTexture("colorMapTexture", &texture);
            if (texture)
                texture->Release();
            return texture;
        }

        const D3DXVECTOR3 kPicked{ 40.0f, 1530.0f, -75.0f };
        // The recording backend journals each device and effect call instead of drawing, and the
        // draw checks read that journal.
        CHDRTestFrame     m_Frame{ EGraphicsBackend::kRecording };
        CBaseEntity       m_Soldier;
        ID3DXEffect*      m_pEffect = nullptr;
        IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
        // There is one picture per GUI crosshair slot, indexed like kGUITextureCrosshair1 + i.
        IDirect3DTexture9* m_Crosshairs[kGUICrosshairTextures] = {};

        // These are the values SetUp overwrites, kept so TearDown can restore them.
        ID3DXEffect*                 m_pSavedEffect = nullptr;
        IDirect3DVertexDeclaration9* m_pSavedDeclaration = nullptr;
        CBaseEntity*                 m_pSavedControlled = nullptr;
        CursorPick                   m_SavedPick = {};
        PlayerViewState              m_SavedView;
        uint8_t                      m_SavedZoom = 0;
        int32_t                      m_SavedCursorType = 0;
        IDirect3DTexture9*           m_SavedSlots[kGUICrosshairTextures] = {};
    };
}

// The program hands the crosshair the game's state: the soldier's aim, the
// point the GUI's mouse pass picked, the robots' sprite effect, and the
// GUI's picture of the chosen crosshair, the settings' choice held to the
// five pictures.
TEST_F(WorldCrosshairFrame, TheProgramHandsOverTheGamesState)
{
    struct Case { int32_t cursorType; int picture; };
    // Values inside the range pick that picture directly. 7 is above the range and falls back to
    // the last picture, 4, and -3 is below it and falls back to 0.
    const Case kCases[] = { { 0, 0 }, { 2, 2 }, { 4, 4 }, { 7, 4 }, { -3, 0 } };
    for (const Case& c : kCases)
    {
        g_Engine.m_GameSettings.m_CursorType = c.cursorType;
        // Only the fill runs here, with no frame, so the test checks the hand-over alone.
        FillHDRFrameInputs(g_Engine);
        EXPECT_EQ(g_HDRFrameInputs.crosshairTexture, m_Crosshairs[c.picture]) << c.cursorType;
    }
    // These checks read what the last fill in the loop left, with cursor type -3.
    EXPECT_TRUE(g_HDRFrameInputs.aiming);
    EXPECT_TRUE(g_HDRFrameInputs.controlledEntity);
    EXPECT_EQ(g_HDRFrameInputs.pickedPoint, kPicked);
    EXPECT_EQ(g_HDRSpriteEffect.effect, m_pEffect);
    EXPECT_EQ(g_HDRSpriteEffect.declaration, m_pDeclaration);
    // The aim flag is read from g_PlayerView on every fill, so clearing it shows up after the next
    // fill.
    g_PlayerView.m_bAiming = false;
    FillHDRFrameInputs(g_Engine);
    EXPECT_FALSE(g_HDRFrameInputs.aiming);
}

// While the soldier aims, the frame lays the chosen picture on the picked
// point: the sprite declaration, one "WorldCrosshair" pass, two triangles.
TEST_F(WorldCrosshairFrame, AimingDrawsTheChosenCrosshair)
{
    g_Engine.m_GameSettings.m_CursorType = 3;
    RunGameFrame();
    CGraphicsJournal* journal = m_Frame.Journal();
    // On failure the whole journal is dumped, so the recorded call sequence shows why the count
    // was 0 or -1.
    ASSERT_EQ(CrosshairDraws(), 1) << journal->Dump();
    int declaration = journal->Find("SetVertexDeclaration", { JournalObject(m_pDeclaration) });
    // The sprite declaration must be recorded before the technique is set, or the pass would draw
    // with whatever declaration was bound before.
    EXPECT_TRUE(declaration >= 0 && declaration < journal->Find("EffectSetTechnique:WorldCrosshair"));
    // After the frame, colorMapTexture has to hold picture 3, the one cursor type 3 selects.
    EXPECT_EQ(BoundCrosshair(), m_Crosshairs[3]);
}

// No crosshair without the aim, through the zoomed aim, without a controlled
// unit, or before the GUI has its pictures; the missing picture is not
// reported frame after frame.
TEST_F(WorldCrosshairFrame, NothingIsDrawnWithoutAimOrPicture)
{
    // Each row changes one condition from the drawing state SetUp leaves, so each row tests one
    // cause of no crosshair.
    struct Case { const char* what; bool aiming; uint8_t zoom; bool controlled; bool picture; };
    const Case kCases[] = {
        { "not aiming", false, 0, true, true },
        { "zoomed aim", true, 1, true, true },
        { "nobody controlled", true, 0, false, true },
        { "no picture loaded", true, 0, true, false },
    };
    for (const Case& c : kCases)
    {
        g_PlayerView.m_bAiming = c.aiming;
        g_ZoomFlag = c.zoom;
        g_pControlledEntity = c.controlled ? &m_Soldier : nullptr;
        // SetUp left cursor type 0, so clearing slot 0 removes exactly the picture that would be
        // chosen.
        g_Engine.m_GUI.textures[kGUITextureCrosshair1] = c.picture ? m_Crosshairs[0] : nullptr;
        // The console is cleared for each row, so the report count below belongs to that row
        // alone.
        g_Console.Clear();
        // Two frames are run so that a report repeated frame after frame would also be counted.
        for (int frame = 0; frame < 2; ++frame)
        {
            RunGameFrame();
            EXPECT_EQ(CrosshairDraws(), 0) << c.what;
            // This counts any two-triangle SpriteVertex list at all, catching a draw made without
            // the WorldCrosshair technique.
            EXPECT_EQ(m_Frame.Journal()->Count("DrawPrimitiveUP", { D3DPT_TRIANGLELIST, 2, sizeof(SpriteVertex) }), 0)
                << c.what;
        }
        int reports = 0;
        for (const auto& line : g_Console.m_Lines)
            reports += strstr(line, "rosshair") != nullptr;
        EXPECT_EQ(reports, 0) << c.what;
    }
}
