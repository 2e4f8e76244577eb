/*
 * Gives each test a recording graphics device and the entity effect compiled from the shipped
 * shader source, and puts that effect and device into the engine's globals for the length of the
 * test. SetUp saves the globals before it overwrites them. TearDown releases the built meshes,
 * restores the globals and only then frees the effect, so no global is left holding the released
 * effect.
 */
#include "tests/models/SkinnedMeshDrawingFixture.h"

#include "engine/Direct3D.h"
#include "models/MS3DWriter.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/system/Paths.h"
#include "tests/models/SkinnedMeshFixture.h"
#include "tests/support/ShippedFiles.h"

#include <cstdio>

namespace
{
    // Copies one file of the source tree's shader folder into the data root.
    void CopyShader(const char* name)
    {
        const std::string text = ShippedShader(name);
        sys::CreateDirectories("data\\shaders");
        std::string target = std::string("data\\shaders\\") + name;
        FILE* out = sys::OpenFile(target.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }
}

void SkinnedMeshDrawing::SetUp()
{
    LoggedRootTest::SetUp();
    ASSERT_TRUE(m_Device.Create(m_Backend)) << m_Device.Error();
    // The two .fxh files are copied as well, because the effect is compiled from the data root and
    // its includes must be found there too.
    CopyShader("Common.fxh");
    CopyShader("FogOfWar.fxh");
    CopyShader("entityrender.shader");
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffectFromFileA(m_Device.Device(), "data\\shaders\\entityrender.shader", nullptr, nullptr,
                                           0, nullptr, &m_pEffect, &errors);
    // The compiler messages are copied into a string before the buffer is released, so the failed
    // assertion can still print them.
    std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    if (errors)
        errors->Release();
    ASSERT_EQ(hr, S_OK) << text;
    m_SavedEntityEffect = pEntityEffect;
    m_SavedRobotsEffect = pRobotsEffect;
    m_SavedDevice = g_pD3DDevice;
    pEntityEffect = pRobotsEffect = m_pEffect;
    g_pD3DDevice = m_Device.Device();
}

void SkinnedMeshDrawing::TearDown()
{
    for (auto& mesh : m_Meshes)
        mesh->Release();
    m_Meshes.clear();
    pEntityEffect = m_SavedEntityEffect;
    pRobotsEffect = m_SavedRobotsEffect;
    g_pD3DDevice = m_SavedDevice;
    if (m_pEffect)
        m_pEffect->Release();
    LoggedRootTest::TearDown();
}

CD3DSkinnedMesh* SkinnedMeshDrawing::Build(const MS3DFileData& file, const char* name)
{
    // m_Meshes owns the mesh, and the returned pointer stays valid until TearDown. A failed build
    // is only an EXPECT failure, so the mesh is still returned.
    m_Meshes.push_back(std::make_unique<CD3DSkinnedMesh>());
    std::string path = std::string("data\\models\\") + name + ".ms3d";
    EXPECT_EQ(m_Meshes.back()->CreateFromMS3DXFile(fixture::ModelFromFile(file, path), m_Device.Device(), -1, 0, 0),
              S_OK);
    return m_Meshes.back().get();
}

std::vector<int64_t> SkinnedMeshDrawing::LastSet(const char* name)
{
    std::string call = std::string("EffectSet:") + name;
    int at = Journal()->FindLast(call.c_str());
    // FindLast gives a negative index when no such call was recorded, and that becomes an empty
    // vector.
    return at < 0 ? std::vector<int64_t>() : Journal()->At(static_cast<size_t>(at)).args;
}

MS3DFileData MakeThreeSubsetModel()
{
    MS3DFileData file;
    const float origin[3] = { 0, 0, 0 };
    CMS3DWriter::AddJoint(&file, "Bip01", "", origin);
    // The groups are added in the order glass, hull, cabin, which gives subsets 0, 1 and 2.
    CMS3DWriter::AddQuad(&file, "@glass_pane", 0, 0, 1, 1, 0, -1, 0);
    const float a[3] = { 0, 0, 0 }, b[3] = { 1, 1, 1 }, c[3] = { 2, 0, 0 }, d[3] = { 3, 1, 1 };
    CMS3DWriter::AddBox(&file, "hull", a, b, -1, 0);
    CMS3DWriter::AddBox(&file, "cabin", c, d, -1, 0);
    return file;
}
