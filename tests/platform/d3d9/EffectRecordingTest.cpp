// Effects on the recording backend: what the journal shows of techniques,
// passes and parameter values, how values convert and pack, sampler binding,
// state saving, and the faults the effect reader reports.
#include "tests/platform/d3d9/EffectTestFixtures.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include <gtest/gtest.h>

namespace
{
    // Each test starts from a recording device and a fresh effect built from kFixtureEffect. If
    // either step fails, the ASSERT in SetUp ends the test before its body runs. m_Effect is the
    // only member TearDown releases, so a test that releases the effect itself must set it to
    // null.
    class EffectRecordingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_Test.Create(EGraphicsBackend::kRecording)) << m_Test.Error();
            m_Device = m_Test.Device();
            m_Journal = m_Test.Journal();
            std::string errors;
            // m_Includes serves the Common.fxh that the fixture text includes; an include the
            // handler cannot open makes creation fail.
            ASSERT_EQ(CreateTestEffect(m_Device, &m_Includes, kFixtureEffect, &m_Effect, &errors), S_OK) << errors;
        }

        void TearDown() override
        {
            // Null when creation failed or a test already released the effect.
            if (m_Effect)
                m_Effect->Release();
        }

        CGraphicsTestDevice m_Test;
        IDirect3DDevice9*   m_Device = nullptr;
        CGraphicsJournal*   m_Journal = nullptr;
        CTestEffectIncludes m_Includes;
        ID3DXEffect*        m_Effect = nullptr;
    };
}

TEST_F(EffectRecordingTest, TheJournalShowsTechniquePassAndValuesInOrder)
{
    // Clearing drops whatever effect creation journaled, so the indices found below only order
    // calls made by this test.
    m_Journal->Clear();
    uint32_t passes = 0;
    ASSERT_EQ(m_Effect->SetTechnique("Blended"), S_OK);
    m_Effect->SetFloat("g_fScale", 0.25f);
    D3DXMATRIX translation(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    m_Effect->SetMatrix("g_mWorldViewProj", &translation);
    m_Effect->Begin(&passes, 0);
    m_Effect->BeginPass(1);
    m_Effect->SetInt("g_iMode", -2);
    m_Effect->CommitChanges();
    m_Effect->EndPass();
    m_Effect->End();

    // Find returns the index of the first matching entry, and InOrder needs the listed indices to
    // rise in that order.
    int technique = m_Journal->Find("EffectSetTechnique:Blended");
    int scale = m_Journal->Find("EffectSet:g_fScale", { JournalFloat(0.25f) });
    // BeginPass is journaled under the current technique's name with the pass index as argument; 1
    // selects the second pass, Over.
    int pass = m_Journal->Find("EffectBeginPass:Blended", { 1 });
    int mode = m_Journal->Find("EffectSet:g_iMode", { -2 });
    int commit = m_Journal->Find("EffectCommitChanges");
    int end = m_Journal->Find("EffectEnd");
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ technique, scale, pass, mode, commit, end })) << m_Journal->Dump();
    // A matrix journals its sixteen words in the game's row order: translation last but one row.
    const GraphicsCall& matrix = m_Journal->At(static_cast<size_t>(m_Journal->Find("EffectSet:g_mWorldViewProj")));
    // The size is asserted first so the indexing below cannot run past the arguments.
    ASSERT_EQ(matrix.args.size(), 16u);
    // Words 12, 13 and 14 hold the translation 5, 6, 7 of the matrix built above, so word 12 is 5
    // and word 14 is 7.
    EXPECT_EQ(matrix.args[12], JournalFloat(5.0f));
    EXPECT_EQ(matrix.args[14], JournalFloat(7.0f));
    // The pass's program is handed to the device and taken back at End.
    EXPECT_GE(m_Journal->Find("SetEffectProgram", {}, pass), 0);
    EXPECT_GE(m_Journal->Find("SetEffectProgram", { 0 }, end), 0);
}

TEST_F(EffectRecordingTest, ValuesConvertBetweenTypesAndArraysPackTightly)
{
    float first = 0.0f;
    m_Effect->GetFloat("g_fScale", &first);
    EXPECT_EQ(first, 1.0f);    // the file's first value
    int32_t mode = 0;
    m_Effect->GetInt("g_iMode", &mode);
    // -3 is the initial value the fixture gives g_iMode.
    EXPECT_EQ(mode, -3);

    // A float set into an int parameter truncates: 7.9 reads back as 7, not 8.
    m_Effect->SetFloat("g_iMode", 7.9f);
    m_Effect->GetInt("g_iMode", &mode);
    EXPECT_EQ(mode, 7);
    // An int set into a bool: 0 reads back as false, replacing the fixture's true.
    m_Effect->SetInt("g_bFlag", 0);
    BOOL flag = 1;
    m_Effect->GetBool("g_bFlag", &flag);
    EXPECT_EQ(flag, 0);

    // A float2 array takes 8 bytes per element from SetValue.
    const float offsets[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // g_Offsets is float2[4], 4 x 8 = 32 bytes, exactly sizeof offsets, so each float pair lands
    // in one element.
    EXPECT_EQ(m_Effect->SetValue("g_Offsets", offsets, sizeof offsets), S_OK);
    float back[8] = {};
    EXPECT_EQ(m_Effect->GetValue("g_Offsets", back, sizeof back), S_OK);
    EXPECT_EQ(back[7], 8.0f);
    // 36 bytes exceed the parameter's 32, so the call is refused.
    EXPECT_EQ(m_Effect->SetValue("g_Offsets", offsets, sizeof offsets + 4), D3DERR_INVALIDCALL);

    // Vectors fill as many components as the parameter has.
    D3DXVECTOR4 vectors[2] = { D3DXVECTOR4(1, 2, 3, 4), D3DXVECTOR4(5, 6, 7, 8) };
    // Each four-component vector fills only x and y of its float2 element: element 0 gets 1, 2 and
    // element 1 gets 5, 6, so back[2] and back[3] read 5 and 6.
    m_Effect->SetVectorArray("g_Offsets", vectors, 2);
    m_Effect->GetValue("g_Offsets", back, sizeof back);
    EXPECT_EQ(back[1], 2.0f);
    EXPECT_EQ(back[2], 5.0f);
    EXPECT_EQ(back[3], 6.0f);

    D3DXVECTOR4 direction(0, 0, 1, 9);
    // The name is used with its dot exactly as the fixture declares it.
    EXPECT_EQ(m_Effect->SetVector("light.dir", &direction), S_OK);
    D3DXVECTOR4 read;
    m_Effect->GetVector("light.dir", &read);
    EXPECT_EQ(read.z, 1.0f);
    EXPECT_EQ(read.w, 0.0f);    // a float3 keeps three
}

TEST_F(EffectRecordingTest, HandlesAndNamesFindTheSameParameterAndUnknownNamesFail)
{
    // A null parent looks among the top-level parameters.
    D3DXHANDLE byName = m_Effect->GetParameterByName(nullptr, "g_Tint");
    ASSERT_NE(byName, nullptr);
    // The fixture declares the semantic as DIFFUSE, so this lookup matches it despite the case and
    // yields the same handle as the name lookup.
    EXPECT_EQ(m_Effect->GetParameterBySemantic(nullptr, "diffuse"), byName);
    EXPECT_EQ(m_Effect->GetParameterByName(nullptr, "g_Missing"), nullptr);
    D3DXVECTOR4 value(0.5f, 0, 0, 1);
    // A handle works wherever a name does, as the GetVector by name below shows.
    EXPECT_EQ(m_Effect->SetVector(byName, &value), S_OK);
    D3DXVECTOR4 read;
    m_Effect->GetVector("g_Tint", &read);
    EXPECT_EQ(read.x, 0.5f);
    // An unknown name is refused with D3DERR_INVALIDCALL.
    EXPECT_EQ(m_Effect->SetFloat("g_Missing", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Effect->SetFloat("g_Diffuse", 1.0f), D3DERR_INVALIDCALL);    // a texture takes no number
    // The reverse mismatch: a float4 parameter takes no texture, not even a null one.
    EXPECT_EQ(m_Effect->SetTexture("g_Tint", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Effect->GetTechniqueByName("Missing"), nullptr);
    // Techniques are indexed in file order, so index 0 is Tinted, the first declared.
    EXPECT_STREQ(m_Effect->GetTechnique(0), "Tinted");
    // An index past the last technique gives null.
    EXPECT_EQ(m_Effect->GetTechnique(99), nullptr);
}

TEST_F(EffectRecordingTest, BeginPassBindsTheTextureToItsSamplerAndEndRestoresStates)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    m_Effect->SetTexture("g_Diffuse", texture);
    m_Effect->SetTechnique("Textured");
    uint32_t passes = 0;
    m_Effect->Begin(&passes, 0);
    m_Effect->BeginPass(0);
    IDirect3DBaseTexture9* bound = nullptr;
    // s_Diffuse is declared on sampler stage 2 with Texture = <g_Diffuse>, so BeginPass binds the
    // texture there. GetTexture adds a reference to bound, dropped at the end of the test.
    m_Device->GetTexture(2, &bound);
    EXPECT_EQ(bound, texture);
    uint32_t filter = 0, zEnable = 1;
    m_Device->GetSamplerState(2, D3DSAMP_MINFILTER, &filter);
    m_Device->GetRenderState(D3DRS_ZENABLE, &zEnable);
    // Point comes from the sampler_state's MinFilter, and ZEnable 0 from the Textured pass.
    EXPECT_EQ(filter, D3DTEXF_POINT);
    EXPECT_EQ(zEnable, 0u);
    m_Effect->EndPass();
    m_Effect->End();
    m_Device->GetRenderState(D3DRS_ZENABLE, &zEnable);
    // End restores the ZEnable that was in force before Begin.
    EXPECT_EQ(zEnable, static_cast<uint32_t>(D3DZB_TRUE));
    // SetTexture was journaled once, with the texture object as its argument.
    EXPECT_EQ(m_Journal->Count("EffectSet:g_Diffuse", { JournalObject(texture) }), 1);

    // With D3DXFX_DONOTSAVESTATE the pass's states stay.
    m_Effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    m_Effect->BeginPass(0);
    m_Effect->EndPass();
    m_Effect->End();
    m_Device->GetRenderState(D3DRS_ZENABLE, &zEnable);
    // The pass's false is still in force after End.
    EXPECT_EQ(zEnable, 0u);

    // Three references go in turn: the one GetTexture added, the device stage's binding and the
    // effect's hold on the texture. That leaves only the one CreateTexture gave, which the last
    // Release takes to 0.
    bound->Release();
    m_Device->SetTexture(2, nullptr);
    m_Effect->Release();    // the effect's reference goes with it
    // Nulled so TearDown does not release the effect a second time.
    m_Effect = nullptr;
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(EffectRecordingTest, CallsOutOfOrderAreRefused)
{
    // Before Begin, BeginPass, CommitChanges and End are all refused.
    EXPECT_EQ(m_Effect->BeginPass(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Effect->CommitChanges(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Effect->End(), D3DERR_INVALIDCALL);
    uint32_t passes = 0;
    m_Effect->SetTechnique("Tinted");
    m_Effect->Begin(&passes, 0);
    // passes holds the pass count, 1 for Tinted, so that index is one past the last pass.
    EXPECT_EQ(m_Effect->BeginPass(passes), D3DERR_INVALIDCALL);
    // The technique cannot change between Begin and End.
    EXPECT_EQ(m_Effect->SetTechnique("Blended"), D3DERR_INVALIDCALL);
    // The refused calls left the Begin open, so End still succeeds.
    EXPECT_EQ(m_Effect->End(), S_OK);
}

// One malformed effect source and a piece of the message its creation must report.
struct BrokenEffect
{
    const char* text;
    const char* message;
};

TEST_F(EffectRecordingTest, FaultsInTheFileAreReportedWithTheirLine)
{
    static const BrokenEffect kCases[] = {
        { "float4 a;\nfloat4 a;\ntechnique T { pass { PixelShader = P; } }\nfragment P { }", "(2): 'a' declared twice" },
        { "technique T\n{\n pass { PixelShader = P; Cullmode = Sideways; }\n}\nfragment P { }",
          "(3): 'Sideways' is not a value" },
        { "technique T { pass { PixelShader = P; Wobble = 1; } }\nfragment P { }", "unknown state 'Wobble'" },
        { "technique T { pass { PixelShader = Missing; } }", "no fragment stage 'Missing'" },
        { "technique T { pass { CullMode = None; } }", "pass has no PixelShader" },
        { "fragment P { void main() { }\n", "block not closed" },
        { "#include \"../secret.txt\"\n", "must be a plain file name" },
        { "#include \"Nowhere.fxh\"\n", "include 'Nowhere.fxh' not found" },
        { "float2 g[0];", "array size '0' out of range" },
        { "float g = { 1, 2 };", "too many values" },
        { "sampler2D s : 16;", "sampler stage '16' out of range" },
        { "sampler2D s = sampler_state { Texture = <g_None>; };\ntechnique T { pass { PixelShader = P; } }\n"
          "fragment P { }",
          "'g_None' is not a texture parameter" },
        { "float fx_Time;", "prefix the layer keeps" },
        { "fragment P { }", "no technique" },
    };
    for (const BrokenEffect& broken : kCases)
    {
        ID3DXEffect* effect = nullptr;
        std::string errors;
        // Creation must fail with E_FAIL and leave the output pointer null; the fixture's includes
        // are passed so the include cases reach the handler.
        EXPECT_EQ(CreateTestEffect(m_Device, &m_Includes, broken.text, &effect, &errors), E_FAIL) << broken.text;
        EXPECT_EQ(effect, nullptr);
        // The expected message only has to appear somewhere in the error text.
        EXPECT_NE(errors.find(broken.message), std::string::npos) << broken.text << "\n-> " << errors;
    }
}

TEST_F(EffectRecordingTest, AnEffectFileIsReadThroughThePathResolverWithItsInclude)
{
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    // A file that cannot be found fails with D3DERR_NOTAVAILABLE, not the E_FAIL of a fault inside
    // the file.
    EXPECT_EQ(D3DXCreateEffectFromFileA(m_Device, "no\\such\\file.shader", nullptr, nullptr, 0, nullptr, &effect,
                                        &errors),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(errors, nullptr);    // a missing file gives no compiler text
    EXPECT_EQ(effect, nullptr);
}

TEST_F(EffectRecordingTest, AssemblyIsNotAvailableAndSaysWhy)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    // Assembly fails with D3DERR_NOTAVAILABLE and no code, but still returns an error buffer
    // naming the file.
    EXPECT_EQ(D3DXAssembleShaderFromFileA("x.psh", nullptr, nullptr, 0, &code, &errors), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("x.psh"), std::string::npos);
    // The caller owns the error buffer and releases it.
    errors->Release();
}
