// Effects, shader helpers and the engine's vertex declarations, on a device
// of the recording backend: the compile's log lines on success and failure,
// both declarations element by element and again after a reset, the shader
// slots and the assembly helpers that cannot assemble here.
#include "engine/GameEngine.h"
#include "engine/Shaders.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/Direct3D9.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // One parameter, a fragment shader that writes it, and technique T with pass P using that
    // shader.
    const char* const kGoodEffect = "float4 g_Tint;\n"
                                    "fragment PS { layout(location = 0) out vec4 o; void main() { o = g_Tint; } }\n"
                                    "technique T { pass P { PixelShader = PS; } }\n";
    const char* const kBrokenEffect = "technique T { pass P { PixelShader = PS; Fog = Thick; } }\n";

    // The engine's device slot holds a recording device while a test runs.
    class Shaders : public LoggedRootTest
    {
    protected:
        // Creates a 64 × 64 recording device and puts it in the engine's device slot, saving the
        // old pointer for TearDown. The declaration pointers are cleared so each test starts with
        // none and TearDown releases only what the test made.
        void SetUp() override
        {
            LoggedRootTest::SetUp();
            ASSERT_TRUE(m_Device.Create(EGraphicsBackend::kRecording, 64, 64)) << m_Device.Error();
            m_pDevice = m_Device.Device();
            m_SavedDevice = g_Engine.m_D3D.m_pDevice;
            g_Engine.m_D3D.m_pDevice = m_pDevice;
            g_Engine.m_pVertDecl = nullptr;
            g_Engine.m_pSkinnedMeshDecl = nullptr;
        }

        void TearDown() override
        {
            // Releases the declarations while the test device is still in the slot, and only then
            // restores the saved device.
            ReleaseVertexDeclarations(g_Engine);
            g_Engine.m_D3D.m_pDevice = m_SavedDevice;
            LoggedRootTest::TearDown();
        }

        // Compares the stream, offset, type, method, usage and usage index of each element. The
        // count includes the end marker, which is element 6 for both declarations here.
        static void ExpectElements(IDirect3DVertexDeclaration9* declaration, const D3DVERTEXELEMENT9* expected,
                                   uint32_t count)
        {
            ASSERT_NE(declaration, nullptr);
            D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
            // Goes in as the array's capacity, and GetDeclaration replaces it with the number of
            // elements written.
            uint32_t got = MAXD3DDECLLENGTH;
            ASSERT_EQ(declaration->GetDeclaration(elements, &got), S_OK);
            ASSERT_EQ(got, count);
            for (uint32_t i = 0; i < count; ++i)
            {
                SCOPED_TRACE(i);
                EXPECT_EQ(elements[i].Stream, expected[i].Stream);
                EXPECT_EQ(elements[i].Offset, expected[i].Offset);
                EXPECT_EQ(elements[i].Type, expected[i].Type);
                EXPECT_EQ(elements[i].Method, expected[i].Method);
                EXPECT_EQ(elements[i].Usage, expected[i].Usage);
                EXPECT_EQ(elements[i].UsageIndex, expected[i].UsageIndex);
            }
        }

        CGraphicsTestDevice m_Device;
        IDirect3DDevice9*   m_pDevice = nullptr;
        IDirect3DDevice9*   m_SavedDevice = nullptr;
    };
}

TEST_F(Shaders, AnEffectFileLoadsAndSaysSo)
{
    m_Root.WriteFile("data/shaders/tint.shader", kGoodEffect);
    ID3DXEffect* effect = nullptr;
    // LoadEffectFile returns 1 on success and 0 on failure.
    EXPECT_EQ(LoadEffectFile("data\\shaders\\tint.shader", &effect), 1);
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect->GetTechniqueByName("T"), nullptr);
    effect->Release();
    EXPECT_NE(Log().find("CGameEngine::[Loaded 'data\\shaders\\tint.shader' FX file]"), std::string::npos) << Log();
}

TEST_F(Shaders, AFailedCompilePrintsTheFileAndTheCompilersText)
{
    m_Root.WriteFile("data/shaders/broken.shader", kBrokenEffect);
    ID3DXEffect* effect = nullptr;
    EXPECT_EQ(LoadEffectFile("data\\shaders\\broken.shader", &effect), 0);
    EXPECT_EQ(effect, nullptr);
    std::string log = Log();
    size_t failed = log.find("CGameEngine::[ERROR! Failed to load 'data\\shaders\\broken.shader' FX file!]");
    size_t text = log.find("CGameEngine::[ERRORS! 'data\\shaders\\broken.shader(1): unknown state 'Fog'");
    EXPECT_NE(failed, std::string::npos) << log;
    EXPECT_NE(text, std::string::npos) << log;
    // The failure line comes first, then the compiler's text.
    EXPECT_LT(failed, text);
}

TEST_F(Shaders, AMissingEffectFilePrintsOnlyTheFailureLine)
{
    ID3DXEffect* effect = nullptr;
    EXPECT_EQ(LoadEffectFile("data\\shaders\\missing.shader", &effect), 0);
    EXPECT_NE(Log().find("Failed to load 'data\\shaders\\missing.shader' FX file!"), std::string::npos);
    // A missing file never reaches the compiler, so no compiler text is logged.
    EXPECT_EQ(Log().find("ERRORS!"), std::string::npos);
}

TEST_F(Shaders, AnEffectCompilesFromTheBytesOfAnArchiveEntry)
{
    ID3DXEffect* effect = nullptr;
    EXPECT_EQ(LoadEffectFromMemory("data\\shaders\\packed.shader", kGoodEffect, std::strlen(kGoodEffect), &effect), 1);
    ASSERT_NE(effect, nullptr);
    effect->Release();
    EXPECT_NE(Log().find("CGameEngine::[Loaded 'data\\shaders\\packed.shader' FX file]"), std::string::npos);
    EXPECT_EQ(LoadEffectFromMemory("data\\shaders\\bad.shader", kBrokenEffect, std::strlen(kBrokenEffect), &effect), 0);
    // Effects built from memory label their compiler messages "(memory)" instead of the entry
    // name.
    EXPECT_NE(Log().find("CGameEngine::[ERRORS! '(memory)(1): unknown state 'Fog'"), std::string::npos) << Log();
}

TEST_F(Shaders, BothDeclarationsMatchTheirVerticesAndAreRemadeAfterAReset)
{
    CreateVertexDeclarations(g_Engine);
    ExpectElements(g_Engine.m_pVertDecl, kBasicVertexElements, 7);
    ExpectElements(g_Engine.m_pSkinnedMeshDecl, kSkinnedVertexElements, 7);
    // The end marker, and the strides the buffers drawn with them use.
    EXPECT_EQ(kBasicVertexElements[6].Stream, 0xFF);
    EXPECT_EQ(kBasicVertexElements[6].Type, D3DDECLTYPE_UNUSED);
    // The last element's offset plus its size gives each vertex's stride: 44 + 8 = 52 bytes for
    // the basic vertex and 48 + 16 = 64 for the skinned one.
    EXPECT_EQ(kBasicVertexElements[5].Offset + 8, 52);
    EXPECT_EQ(kSkinnedVertexElements[5].Offset + 16, 64);
    EXPECT_EQ(kSkinnedVertexElements[2].Type, D3DDECLTYPE_D3DCOLOR);

    IDirect3DVertexDeclaration9* basicBefore = g_Engine.m_pVertDecl;
    IDirect3DVertexDeclaration9* skinnedBefore = g_Engine.m_pSkinnedMeshDecl;
    // Extra references keep the old declarations alive, so the Release calls below can show that
    // the engine dropped its own.
    basicBefore->AddRef();
    skinnedBefore->AddRef();
    m_pDevice->SimulateDeviceLoss(0);
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    params.Windowed = 1;
    // A lost device must be Reset before new resources are made, and this is done with 64 × 64
    // windowed parameters.
    ASSERT_EQ(m_pDevice->Reset(&params), S_OK);
    // Called again after the reset, it must build new objects and release the old ones.
    CreateVertexDeclarations(g_Engine);
    EXPECT_NE(g_Engine.m_pVertDecl, basicBefore);
    EXPECT_NE(g_Engine.m_pSkinnedMeshDecl, skinnedBefore);
    EXPECT_EQ(basicBefore->Release(), 0u);    // the engine let go of the old ones
    EXPECT_EQ(skinnedBefore->Release(), 0u);
    ExpectElements(g_Engine.m_pVertDecl, kBasicVertexElements, 7);
    ExpectElements(g_Engine.m_pSkinnedMeshDecl, kSkinnedVertexElements, 7);

    ReleaseVertexDeclarations(g_Engine);
    EXPECT_EQ(g_Engine.m_pVertDecl, nullptr);
    EXPECT_EQ(g_Engine.m_pSkinnedMeshDecl, nullptr);
}

TEST_F(Shaders, WithoutADeviceTheFirstDeclarationFailsAndTheSecondIsNotTried)
{
    // With no device, the first declaration fails and CreateVertexDeclarations returns before
    // trying the skinned one.
    g_Engine.m_D3D.m_pDevice = nullptr;
    CreateVertexDeclarations(g_Engine);
    EXPECT_EQ(g_Engine.m_pVertDecl, nullptr);
    EXPECT_EQ(g_Engine.m_pSkinnedMeshDecl, nullptr);
    EXPECT_NE(Log().find("CGameEngine::[ERROR: Failed to create m_pVertDecl shader declaration!]"), std::string::npos);
    EXPECT_EQ(Log().find("m_pSkinnedMeshDecl"), std::string::npos);
}

TEST_F(Shaders, AssemblyHelpersFailWithTheirLogLinesAndShaderSlotsEmpty)
{
    // Each slot starts as a non-null pointer, so the checks below show that a failed helper sets
    // it back to null.
    IDirect3DPixelShader9* pixel = reinterpret_cast<IDirect3DPixelShader9*>(&m_pDevice);
    IDirect3DVertexShader9* vertex = reinterpret_cast<IDirect3DVertexShader9*>(&m_pDevice);
    EXPECT_TRUE(FAILED(AssemblePixelShaderFromFile(m_pDevice, "data\\shaders\\a.psh", &pixel)));
    EXPECT_TRUE(FAILED(AssembleVertexShaderFromFile(m_pDevice, "data\\shaders\\a.vsh", &vertex)));
    EXPECT_EQ(pixel, nullptr);
    EXPECT_EQ(vertex, nullptr);
    EXPECT_NE(Log().find("CGameEngine::[ERROR: pixel shader 'data\\shaders\\a.psh' failed to load!]"),
              std::string::npos);
    EXPECT_NE(Log().find("CGameEngine::[ERROR: vertex shader 'data\\shaders\\a.vsh' failed to load!]"),
              std::string::npos);

    // Clears every entry of m_pShaders and logs that it is doing so.
    DeleteAllShaders(g_Engine);
    for (IDirect3DPixelShader9* slot : g_Engine.m_pShaders)
        EXPECT_EQ(slot, nullptr);
    EXPECT_NE(Log().find("CGameEngine::[Deleting all shaders...]"), std::string::npos);
}
