// The character render pass on the recording backend: light shafts, entity
// glass and the effect volumes of the render records, with the techniques,
// parameters and states that decide what the player sees.
#include "models/CharacterRenderPass.h"
#include "models/EntityRenderRecord.h"
#include "models/MS3DWriter.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/models/FakeModelOwners.h"
#include "tests/models/SkinnedMeshDrawingFixture.h"
#include "tests/models/SkinnedMeshFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    // pEntityModels[model][0] gets the test box for each of these models, and TearDown clears the
    // same list.
    const int kModels[] = { 6, 16, 112, 113, 117, 118, 119, 120, 263, 300 };   // 6: the human body

    enum OwnerKind { kBuilding, kHuman, kTreaded };

    // The journal stores floats as int64 words, so comparing word vectors compares exact float
    // values.
    std::vector<int64_t> Words(float x, float y, float z)
    {
        return { JournalFloat(x), JournalFloat(y), JournalFloat(z) };
    }

    std::vector<int64_t> FirstThree(const std::vector<int64_t>& words)
    {
        // Colour sets carry a fourth word; min keeps shorter argument lists from being read past
        // their end.
        return std::vector<int64_t>(words.begin(), words.begin() + std::min<size_t>(3, words.size()));
    }
}

class CharacterRenderPass : public SkinnedMeshDrawing
{
protected:
    // Each model is a single joint with a box subset and a quad subset named @glass_window; subset
    // 1, the quad, is flagged as glass, which RenderGlass draws.
    void SetUp() override
    {
        SkinnedMeshDrawing::SetUp();
        MS3DFileData box;
        const float origin[3] = { 0, 0, 0 }, a[3] = { -1, 0, -1 }, b[3] = { 1, 2, 1 };
        CMS3DWriter::AddJoint(&box, "Bip01", "", origin);
        CMS3DWriter::AddBox(&box, "volume", a, b, -1, 0);
        CMS3DWriter::AddQuad(&box, "@glass_window", 0, 0, 1, 1, 2, -1, 0);
        for (int model : kModels)
        {
            CD3DSkinnedMesh* mesh = Build(box, ("Model" + std::to_string(model)).c_str());
            for (int s = 0; s < 2; ++s)
                for (int m = 0; m < 3; ++m)
                    mesh->m_TextureIds[s][m] = 4090 + s;
            mesh->m_Subsets[1].m_Glass = 1;
            pEntityModels[model][0] = mesh;
        }
        // The render records are globals, so every test starts and ends with the whole table free.
        for (CEntityRenderRecord& r : g_EntityRenderRecords)
            r = CEntityRenderRecord();
        g_CharacterPassScene = CharacterPassScene();
        g_CharacterPassScene.m_View = g_CharacterPassScene.m_Projection = IdentityMatrix();
        // The camera is 900 units up, so the distance tests below measure only the ground
        // distance.
        g_CharacterPassScene.m_vCameraPosition = D3DXVECTOR3(0, 900, 0);   // high above: height never counts
        g_CharacterPassScene.m_vSunDirection = D3DXVECTOR3(0, -1, 0);
    }

    void TearDown() override
    {
        for (int model : kModels)
            pEntityModels[model][0] = nullptr;
        for (CEntityRenderRecord& r : g_EntityRenderRecords)
            r = CEntityRenderRecord();
        g_CharacterPassScene = CharacterPassScene();
        m_Owners.reset();
        SkinnedMeshDrawing::TearDown();
    }

    // Owners are placed with the root in view at distance 150, which is above the distance at
    // which outlines are skipped (99 is below it).
    CFakeModelOwners::Owner* Place(int slot, int type, OwnerKind kind, D3DXVECTOR3 position)
    {
        CFakeModelOwners::Owner* e = &m_Owners->Place(slot, type);
        e->m_Record.m_bHuman = kind == kHuman;
        e->m_Record.m_bTreaded = kind == kTreaded;
        e->m_Record.m_vPosition = position;
        e->m_bRootInView = true;
        e->m_RootCameraDistance = 150.0f;
        return e;
    }

    void Render()
    {
        // The journal is cleared first so that counts and lookups cover only this pass.
        Journal()->Clear();
        RenderGPUCharacters();
    }

    // Counts SetTechnique calls that select the named technique during the last pass.
    int Technique(const char* name) { return Count(std::string("EffectSetTechnique:") + name); }

    std::unique_ptr<CFakeModelOwners> m_Owners = std::make_unique<CFakeModelOwners>();
};

TEST_F(CharacterRenderPass, UnderWaterNothingHappens)
{
    g_EntityRenderRecords[0].Set(-1, 0, 0, 0, 20, 1, 1, 255);
    g_CharacterPassScene.m_bUnderWater = 1;
    Render();
    // Under water the pass issues no device call at all, not even a state reset.
    EXPECT_EQ(Journal()->Size(), 0u);
}

TEST_F(CharacterRenderPass, PassRestoresTheFvfAndColourWrites)
{
    g_EntityRenderRecords[0].Set(-1, 0, 0, 0, 20, 1, 1, 255);
    Render();
    // 7 enables only the red, green and blue writes and 15 enables all four channels; RGB must
    // come first, then all four, with SetFVF as the pass's very last call.
    int rgb = Journal()->Find("SetRenderState", { D3DRS_COLORWRITEENABLE, 7 });
    int all = Journal()->Find("SetRenderState", { D3DRS_COLORWRITEENABLE, 15 });
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ rgb, all, Journal()->FindLast("SetFVF") }));
    EXPECT_EQ(Journal()->FindLast("SetFVF"), static_cast<int>(Journal()->Size()) - 1);
    EXPECT_EQ(Technique("RenderGravitationalField"), 1);
}

TEST_F(CharacterRenderPass, RecordsDrawByKindAndDistance)
{
    // Empty table: nothing of step three.
    Render();
    EXPECT_EQ(Journal()->Count("DrawPrimitive"), 0);

    struct Case { float x, z; bool drawn; };
    // The ground distance from the camera decides: 199 is not drawn and 200 is; (120, 160) is
    // exactly 200, while (119, 159) is about 198.6.
    const Case kCases[] = { { 199, 0, false }, { 200, 0, true }, { 120, 160, true }, { 119, 159, false } };
    for (const Case& c : kCases)
    {
        g_EntityRenderRecords[0].Set(-1, c.x, 0, c.z, 488, 3, 0, 1);
        Render();
        EXPECT_EQ(Technique("RenderBaseShield"), c.drawn ? 1 : 0) << c.x << ", " << c.z;
    }

    // Inside when the scale exceeds the ground distance, not when equal.
    g_EntityRenderRecords[0].Set(-1, 300, 0, 0, 300, 3, 0, 1);
    // The record sits 300 from the camera on the ground, so a scale of 300 is not inside and 300.5
    // is.
    Render();
    EXPECT_EQ(LastSet("isInsideShield"), std::vector<int64_t>{ 0 });
    g_EntityRenderRecords[0].Set(-1, 300, 0, 0, 300.5f, 3, 0, 1);
    Render();
    EXPECT_EQ(LastSet("isInsideShield"), std::vector<int64_t>{ 1 });

    // In the war room no record is drawn.
    g_CharacterPassScene.m_bWarRoom = 1;
    Render();
    EXPECT_EQ(Technique("RenderBaseShield"), 0);
}

TEST_F(CharacterRenderPass, RecordColoursFollowTheRecordIndex)
{
    // Record 1 has a different kind, yet the colours still come in table order, so the colour
    // follows the record's index and not its kind.
    for (int r = 0; r < 4; ++r)
        g_EntityRenderRecords[r].Set(-1, 0, 0, 0, 20, r == 1 ? 2 : 1, 1, 255);
    Render();
    std::vector<std::vector<int64_t>> colours;
    for (size_t i = 0; i < Journal()->Size(); ++i)
        if (Journal()->At(i).name == "EffectSet:vTeamShieldColor")
            colours.push_back(FirstThree(Journal()->At(i).args));
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[0], Words(0, 0, 1));
    EXPECT_EQ(colours[1], Words(0.6f, 0.48f, 0.078f));
    EXPECT_EQ(colours[2], Words(0.18f, 0.552f, 0.3f));
    EXPECT_EQ(colours[3], Words(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Technique("RenderGravitationalField"), 4);
}

TEST_F(CharacterRenderPass, OutlinesSkipNearOwnersAndThePlayersVehicle)
{
    CFakeModelOwners::Owner* vehicle = Place(10, 300, kTreaded, D3DXVECTOR3(500, 0, 0));
    Place(11, 300, kHuman, D3DXVECTOR3(0, 0, 0));
    g_EntityRenderRecords[0].Set(10, 0, 0, 0, 1, 5, 0, 255);

    Render();
    EXPECT_EQ(Technique("RenderOutlineNoZBuffering"), 1);
    // The pass copies the owner's position into the record and sets its scale to 0.225 in place of
    // the 1 it was given.
    EXPECT_EQ(g_EntityRenderRecords[0].m_vPosition, vehicle->m_Record.m_vPosition);   // taken from the owner
    EXPECT_FLOAT_EQ(g_EntityRenderRecords[0].m_fScale, 0.225f);

    // At 99, closer than the placed 150, the outline is skipped.
    vehicle->m_RootCameraDistance = 99.0f;
    Render();
    EXPECT_EQ(Technique("RenderOutlineNoZBuffering"), 0);

    vehicle->m_RootCameraDistance = 150.0f;
    m_Owners->m_PlayerFirstSeatVehicle = 10;   // the player (slot 11) holds the vehicle's first seat
    Render();
    EXPECT_EQ(Technique("RenderOutlineNoZBuffering"), 0);
}

// A human's outline is drawn with the body model, posed by the entity side;
// when that fails the pass poses the body itself. Other owners never ask.
TEST_F(CharacterRenderPass, HumansArePosedByTheEntitySide)
{
    // These are static because the lambda below takes no captures yet has to reach them.
    static std::vector<int32_t> s_Posed;
    static bool s_Answer;
    s_Posed.clear();
    const CharacterRenderServices saved = g_CharacterRenderServices;
    CharacterRenderServices services = saved;
    services.m_pfnPoseHuman = [](int32_t human, ID3DXEffect*) {
        s_Posed.push_back(human);
        return s_Answer;
    };
    g_CharacterRenderServices = services;
    const int32_t soldier = 12;
    Place(soldier, 300, kHuman, D3DXVECTOR3(500, 0, 0));
    Place(10, 300, kTreaded, D3DXVECTOR3(-500, 0, 0));
    g_EntityRenderRecords[0].Set(12, 0, 0, 0, 1, 5, 0, 255);
    g_EntityRenderRecords[1].Set(10, 0, 0, 0, 1, 5, 0, 255);
    // Each translation set marks a draw that the pass placed itself.
    const auto translations = [this] { return Count("EffectSet:gGPUCharacterTranslation"); };

    s_Answer = true;
    Render();
    EXPECT_EQ(s_Posed, std::vector<int32_t>{ soldier });
    EXPECT_EQ(Technique("RenderOutlineNoZBuffering"), 2);
    // With the entity side posing the soldier, every translation counted here belongs to the
    // vehicle.
    const int placedByThePass = translations();   // the vehicle's draws: the soldier was placed by the entity side

    s_Answer = false;
    Render();
    EXPECT_EQ(translations(), placedByThePass + 1);   // a soldier that could not be posed is posed by the pass
    g_CharacterRenderServices = saved;
}

TEST_F(CharacterRenderPass, LightShaftsByOwnerAndMirror)
{
    CharacterPassLight& plain = g_CharacterPassScene.m_Lights[0];
    plain.m_bActive = plain.m_bLightShaft = 1;
    plain.m_Orientation = IdentityMatrix();
    IDirect3DQuery9* query = nullptr;
    // The occlusion query must be issued with BEGIN before the shaft's draw and with END after it.
    ASSERT_EQ(m_Device.Device()->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), S_OK);
    plain.m_pQuery = query;
    Render();
    EXPECT_EQ(Technique("RenderLightShaft"), 1);
    // Both the plain scale and the mirror scale keep y at 15 times x: 0.225 gives 3.375, and 1.8
    // gives 27.
    EXPECT_EQ(FirstThree(LastSet("gGPUCharacterScale")), Words(0.225f, 3.375f, 0.225f));
    int begin = Journal()->Find("Query::Issue", { JournalObject(query), D3DISSUE_BEGIN });
    int end = Journal()->Find("Query::Issue", { JournalObject(query), D3DISSUE_END });
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ begin, Journal()->Find("DrawPrimitive"), end }));

    // A mirror light uses its own technique and scale whatever its owner.
    CFakeModelOwners::Owner* lamp = Place(20, 56, kBuilding, D3DXVECTOR3(5, 5, 5));
    plain.m_bMirror = 1;
    plain.m_Owner = 20;
    Render();
    EXPECT_EQ(Technique("RenderLightShaftMirror"), 1);
    EXPECT_EQ(FirstThree(LastSet("gGPUCharacterScale")), Words(1.8f, 27.0f, 1.8f));

    // A war-room table lamp (type 16) shows its shaft only in the war room.
    plain.m_bMirror = 0;
    // The lamp owner becomes type 16 while it is still the light's owner from the mirror case.
    lamp->m_Record.m_Type = 16;
    Render();
    EXPECT_EQ(Technique("RenderLightShaft"), 0);
    g_CharacterPassScene.m_bWarRoom = 1;
    Render();
    EXPECT_EQ(Technique("RenderLightShaft"), 1);
    EXPECT_EQ(FirstThree(LastSet("vTeamShieldColor")), Words(0.2f, 0.225f, 0.25f));
    query->Release();
}

TEST_F(CharacterRenderPass, GlassOfVehiclesButNeverOfHumans)
{
    Place(30, 300, kHuman, D3DXVECTOR3(0, 0, 0));
    Render();
    EXPECT_EQ(Technique("RenderGlass"), 0);

    m_Owners->Remove(30);
    CFakeModelOwners::Owner* vehicle = Place(31, 300, kTreaded, D3DXVECTOR3(0, 0, 0));
    vehicle->m_Record.m_AnimationClock = 0.9;
    Render();
    EXPECT_EQ(Technique("RenderGlass"), 1);
    // Non-indexed triangle list: the box uses 36 vertices (6 faces × 2 triangles × 3), so the
    // glass quad starts at vertex 36 with 2 triangles.
    EXPECT_EQ(Journal()->Count("DrawPrimitive", { D3DPT_TRIANGLELIST, 36, 2 }), 1);   // the glass subset only
    EXPECT_FLOAT_EQ(pEntityModels[300][0]->m_fAnimTime, 2.0f);   // posed at 2 without vehicle physics
    vehicle->m_Record.m_bUseVehicle = true;
    Render();
    EXPECT_FLOAT_EQ(pEntityModels[300][0]->m_fAnimTime, 1.0f);

    // Far away it is culled, unless it has no second level of detail.
    vehicle->m_RootCameraDistance = 5000.0f;
    // Giving model 300 a second level of detail lets distance culling apply to it.
    pEntityModels[300][1] = pEntityModels[113][0];
    Render();
    EXPECT_EQ(Technique("RenderGlass"), 0);
    vehicle->m_Record.m_bControlled = 1;   // ... or the player drives it
    Render();
    EXPECT_EQ(Technique("RenderGlass"), 1);
    pEntityModels[300][1] = nullptr;
}

TEST_F(CharacterRenderPass, MissingModelIsReportedAndSkipped)
{
    // Model 119 is missing, so one record reports the error and is skipped while the other still
    // draws.
    pEntityModels[119][0] = nullptr;
    g_EntityRenderRecords[0].Set(-1, 0, 0, 0, 20, 1, 1, 255);
    g_EntityRenderRecords[1].Set(-1, 0, 0, 0, 20, 2, 1, 255);
    Render();
    EXPECT_NE(Log().find("Error! (pEntityModels[119][0]) == NULL"), std::string::npos);
    EXPECT_EQ(Technique("RenderGravitationalField"), 1);   // the next record still draws
}
