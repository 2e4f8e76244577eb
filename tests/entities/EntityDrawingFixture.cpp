/*
 * Builds and tears down the fixture for the entity drawing tests. SetUp makes a small test device
 * the global device and writes shipped shader files, plus a robots shader that only includes two
 * of them, into data\shaders. It then compiles both effects, swaps them in for the global effects,
 * empties the entity model table and points the drawing services at the static scene. The helpers
 * add box meshes and entities to the global tables. TearDown clears or restores each of these, and
 * the journal queries read back what the device recorded.
 */
#include "tests/entities/EntityDrawingFixture.h"
#include "tests/support/ShippedFiles.h"

#include "engine/Direct3D.h"
#include "entities/EntityDescription.h"
#include "entities/EntityModels.h"
#include "entities/EntityTable.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"

#include <cstdio>
#include <cstring>

// Static so that ReadTestScene, a plain function pointer with no state, can reach it.
EntityPassScene EntityDrawingTest::s_Scene;

namespace
{
    // Always creates data\shaders, whatever the path's directory. A failed ASSERT here returns
    // only from this helper, so the caller goes on.
    void WriteRootFile(const std::string& windowsPath, const std::string& text)
    {
        sys::CreateDirectories("data\\shaders");
        FILE* out = sys::OpenFile(windowsPath.c_str(), "wb");
        ASSERT_NE(out, nullptr) << windowsPath;
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }

    void CopyShader(const char* name)
    {
        const std::string text = ShippedShader(name);
        ASSERT_FALSE(text.empty()) << name;
        WriteRootFile(std::string("data\\shaders\\") + name, text);
    }

    // The error text is copied before its buffer is released so it can still be reported. EXPECT
    // rather than ASSERT lets a failed compile return null and the test go on; TearDown releases
    // only non-null effects.
    ID3DXEffect* LoadEffect(IDirect3DDevice9* device, const char* path)
    {
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCreateEffectFromFileA(device, path, nullptr, nullptr, 0, nullptr, &effect, &errors);
        std::string text = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors)
            errors->Release();
        EXPECT_EQ(hr, S_OK) << path << ": " << text;
        return effect;
    }

    // Copies the whole scene on each call, so changes a test makes to s_Scene after SetUp show up
    // at the next draw.
    void ReadTestScene(EntityPassScene* scene) { *scene = EntityDrawingTest::s_Scene; }
}

// Three floats in the journal's word form, for comparing with what LastSet returns.
std::vector<int64_t> Words3(float x, float y, float z)
{
    return { JournalFloat(x), JournalFloat(y), JournalFloat(z) };
}

void EntityDrawingTest::SetUp()
{
    LoggedRootTest::SetUp();
    ASSERT_TRUE(m_Device.Create(m_Backend, 64, 64)) << m_Device.Error();
    // Saved before the swap so TearDown can put the game's device back.
    m_SavedDevice = g_pD3DDevice;
    g_pD3DDevice = m_Device.Device();
    CopyShader("Common.fxh");
    CopyShader("entityrender.shader");
    CopyShader("FogOfWar.fxh");
    CopyShader("EntityPasses.fxh");
    WriteRootFile("data\\shaders\\robots.shader", "#include \"Common.fxh\"\n#include \"EntityPasses.fxh\"\n");
    m_pEntityEffect = LoadEffect(m_Device.Device(), "data\\shaders\\entityrender.shader");
    m_pRobotsEffect = LoadEffect(m_Device.Device(), "data\\shaders\\robots.shader");
    m_SavedEntityEffect = pEntityEffect;
    m_SavedRobotsEffect = pRobotsEffect;
    pEntityEffect = m_pEntityEffect;
    pRobotsEffect = m_pRobotsEffect;
    memcpy(m_SavedModels, pEntityModels, sizeof(m_SavedModels));
    // Zeroed so that only the models this test installs are found.
    memset(pEntityModels, 0, sizeof(m_SavedModels));
    m_SavedDescriptions = g_EntityDescriptions.size();
    s_Scene = EntityPassScene();
    s_Scene.cameraPosition = D3DXVECTOR3(0, 0, 0);
    g_EntityDrawingServices.m_pfnReadScene = &ReadTestScene;
    // Created only when missing; TearDown always releases it, so each test starts with a new one.
    if (!g_pEntityVertexDeclaration)
        CreateEntityVertexDeclaration();
    // Test draws happen inside a scene; the matching EndScene is in TearDown.
    m_Device.Device()->BeginScene();
}

void EntityDrawingTest::TearDown()
{
    m_Device.Device()->EndScene();
    // The table slots are cleared before m_Entities frees the entities, so the table never holds
    // freed pointers.
    for (int slot = 0; slot < kMaxEntities; ++slot)
        g_pEntities[slot] = nullptr;
    for (SeatEntry& seat : g_SeatTable)
        seat = SeatEntry();
    g_pControlledEntity = nullptr;
    m_Entities.clear();
    for (auto& mesh : m_Meshes)
        mesh->Release();
    m_Meshes.clear();
    memcpy(pEntityModels, m_SavedModels, sizeof(m_SavedModels));
    g_EntityDescriptions.resize(m_SavedDescriptions);
    g_EntityDrawingServices = kGameEntityDrawingServices;
    if (g_pEntityVertexDeclaration)
    {
        g_pEntityVertexDeclaration->Release();
        g_pEntityVertexDeclaration = nullptr;
    }
    pEntityEffect = m_SavedEntityEffect;
    pRobotsEffect = m_SavedRobotsEffect;
    if (m_pEntityEffect)
        m_pEntityEffect->Release();
    if (m_pRobotsEffect)
        m_pRobotsEffect->Release();
    g_pD3DDevice = m_SavedDevice;
    LoggedRootTest::TearDown();
}

// With joints = 0, one unbound box is built (joint -1). With 16 joints, box j spans x from 40j-10
// to 40j+10, y from 0 to 20 and z from -10 to 10, and is bound to joint j.
CD3DSkinnedMesh* EntityDrawingTest::InstallModel(int32_t type, int32_t lod, int joints)
{
    MS3DFileData file;
    for (int j = 0; j < joints; ++j)
    {
        const float position[3] = { 40.0f * j, 0.0f, 0.0f };
        CMS3DWriter::AddJoint(&file, ("part" + std::to_string(j)).c_str(), "", position);
    }
    for (int j = 0; j < std::max(joints, 1); ++j)
    {
        const float lo[3] = { 40.0f * j - 10.0f, 0.0f, -10.0f }, hi[3] = { 40.0f * j + 10.0f, 20.0f, 10.0f };
        CMS3DWriter::AddBox(&file, ("box" + std::to_string(j)).c_str(), lo, hi, -1, joints > 0 ? j : -1);
    }
    std::vector<uint8_t> bytes;
    CMS3DWriter::WriteMemory(file, &bytes);
    CMS3DXModel* model = new CMS3DXModel();
    // Only a name for the in-memory load; for example, type 3 at lod 0 gives
    // data\models\type3_0.ms3d.
    const std::string path = "data\\models\\type" + std::to_string(type) + "_" + std::to_string(lod) + ".ms3d";
    EXPECT_TRUE(model->LoadMemory(bytes.data(), bytes.size(), path.c_str()));
    m_Meshes.push_back(std::make_unique<CD3DSkinnedMesh>());
    CD3DSkinnedMesh* mesh = m_Meshes.back().get();
    EXPECT_EQ(mesh->CreateFromMS3DXFile(model, m_Device.Device(), -1, 0, 0), S_OK);
    for (int s = 0; s < mesh->GetNumSubsets(); ++s)
        for (int m = 0; m < CD3DSkinnedMesh::kSubsetMaps; ++m)
            mesh->m_TextureIds[s][m] = 4090;
    pEntityModels[type][lod] = mesh;
    return mesh;
}

CDrawnEntity* EntityDrawingTest::Place(int32_t slot, int32_t type, int32_t physics, const D3DXVECTOR3& position,
                                       float cameraDistance)
{
    m_Entities.push_back(std::make_unique<CDrawnEntity>(physics));
    CDrawnEntity* e = m_Entities.back().get();
    e->m_ID = slot;
    e->m_Type = static_cast<int16_t>(type);
    e->m_vPosition = position;
    e->m_bInView = true;
    e->m_CameraDistance = cameraDistance;
    e->m_Size = 10.0f;
    D3DXMatrixIdentity(&e->m_matOrientation);
    g_pEntities[slot] = e;
    return e;
}

void EntityDrawingTest::DescribeType(int32_t type, int32_t physics)
{
    // Grows the description table to fit the type; new entries are default-constructed.
    if (static_cast<int32_t>(g_EntityDescriptions.size()) <= type)
        g_EntityDescriptions.resize(type + 1);
    g_EntityDescriptions[type].PhysicsType = physics;
}

std::vector<std::string> EntityDrawingTest::Techniques()
{
    std::vector<std::string> names;
    const std::string prefix = "EffectSetTechnique:";
    for (size_t i = 0; i < Journal()->Size(); ++i)
        if (Journal()->At(i).name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(Journal()->At(i).name.substr(prefix.size()));
    return names;
}

std::vector<int64_t> EntityDrawingTest::LastSet(const char* name, int before)
{
    const std::string call = std::string("EffectSet:") + name;
    // before is inclusive. On an empty journal with -1, end is -1, the loop never runs and the
    // result is empty.
    const int end = before < 0 ? static_cast<int>(Journal()->Size()) - 1 : before;
    for (int i = end; i >= 0; --i)
        if (Journal()->At(static_cast<size_t>(i)).name == call)
            return Journal()->At(static_cast<size_t>(i)).args;
    return {};
}

std::vector<float> EntityDrawingTest::PlacedX()
{
    std::vector<float> xs;
    for (size_t i = 0; i < Journal()->Size(); ++i)
        if (Journal()->At(i).name == "EffectSet:gGPUCharacterTranslation")
        {
            // The first word holds the float's bits; its low 32 bits are read back as a float, and
            // only x is taken.
            const uint32_t bits = static_cast<uint32_t>(Journal()->At(i).args[0]);
            float x;
            memcpy(&x, &bits, sizeof x);
            xs.push_back(x);
        }
    return xs;
}
