// One frame of the world editor's four-view panel as the GUI pass draws it
// (perspective, Top, Left and Front, each orthographic view drawn twice, its
// line overlay, its marker sprites and every entity through the editor's own
// model shading) with its menu bar, over the fixture city with 1024 entities
// standing about its streets, on the gl backend at 512 x 512. The frame ends
// with glFinish, so the pixels are paid for too.
//
// Runs headless (SDL's offscreen video driver) unless SDL_VIDEODRIVER says otherwise.
#include "bench/BenchDevice.h"
#include "bench/BenchFolder.h"
#include "editor/EditorMenuBar.h"
#include "editor/EditorSprites.h"
#include "editor/EditorViewports.h"
#include "editor/WorldEditor.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "engine/VX_Timer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/system/Paths.h"
#include "tools/fixtures/FixtureCity.h"
#include "world/WorldPicking.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Side in pixels of the square device passed to BenchDevice::Create; the same value is written
    // into display mode 0, so the two agree at 512 x 512.
    const int   kSize = 512;
    // The slot in pEntityModels that the house mesh is registered under, and also the m_Type that
    // every placed entity gets; the two must match for each entity to draw with the house.
    const int   kEntityType = 50;
    // Half-width of the square that Spread scatters over, so x and z land in [-1800, 1800].
    const float kCityHalf = 1800.0f;

    // A house: a box of one joint, 40 model units wide and 60 high.
    MS3DFileData MakeHouse()
    {
        MS3DFileData file;
        const float colour[4] = { 1, 1, 1, 1 };
        const int material = CMS3DWriter::AddMaterial(&file, "house", "house_c.tga", colour);
        const float offset[3] = { 0.0f, 0.0f, 0.0f };
        const int joint = CMS3DWriter::AddJoint(&file, "Bip01", "", offset);
        // The box runs from -20 to 20 in x and z and from 0 to 60 in y, so it is 40 wide and 60
        // high and its base sits on the model's origin.
        const float lo[3] = { -20.0f, 0.0f, -20.0f }, hi[3] = { 20.0f, 60.0f, 20.0f };
        CMS3DWriter::AddBox(&file, "Bip01", lo, hi, material, joint);
        file.hasVertexExtras = true;
        file.animation = { 30.0f, 0.0f, 1 };
        return file;
    }

    // Copies one file from the source tree to the path sys::ResolvePath gives for it, overwriting
    // any earlier copy, and returns false on any filesystem error.
    bool CopySourceFile(const std::string& relative)
    {
        std::error_code error;
        // copy_file does not create parent folders, so the shader folder is made first.
        sys::CreateDirectories("data\\shaders");
        std::filesystem::copy_file(std::string(SKARNHOLD_SOURCE_ROOT) + relative,
                                   sys::ResolvePath(relative.c_str()), std::filesystem::copy_options::overwrite_existing,
                                   error);
        return !error;
    }

    // A linear congruential step that advances seed in place. Bits 8 to 23 give 0..65535, which is
    // scaled to [-1, 1] and then by kCityHalf, so 0 maps to -1800 and 65535 maps to 1800.
    // Successive calls give x and then z.
    float Spread(unsigned& seed)
    {
        seed = seed * 1103515245u + 12345u;
        return (static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f) * kCityHalf;
    }

    // The constructor stops at the first failure and leaves error set. The destructor resets every
    // global the constructor may have set.
    struct EditorScene
    {
        // mkdtemp-style pattern; folder.made reports whether the folder exists.
        BenchFolder folder{ "/tmp/editor-bench-XXXXXX" };
        BenchDevice screen;
        CFixtureCity city;
        VX_Timer* timer = nullptr;
        ID3DXSprite* sprite = nullptr;
        IDirect3DTexture9* white = nullptr;
        CD3DSkinnedMesh* house = nullptr;
        std::vector<std::unique_ptr<CBaseEntity>> entities;
        DisplayMode savedMode{};
        // Empty means the scene is ready; otherwise the benchmark skips with this text.
        std::string error;

        EditorScene()
        {
            if (!folder.made)
            {
                error = "no temporary folder";
                return;
            }
            // Set before any file is written, so the relative data paths used below resolve inside
            // the temporary folder.
            sys::SetDataRoot(folder.path);
            timer = CreateWin32Timer();
            g_Engine.m_pTimer = timer;
            if (!screen.Create("EditorFrameBench", kSize, true))
            {
                error = "no gl device";
                return;
            }
            if (!CopySourceFile("data/shaders/editor.shader") || !CopySourceFile("data/shaders/Common.fxh"))
            {
                error = "the editor's effect could not be copied";
                return;
            }
            g_Engine.m_D3D.m_pDevice = screen.device;
            g_pD3DDevice = screen.device;
            // Display mode 0 is overwritten with 512 x 512, so the old value is kept here for the
            // destructor to restore.
            savedMode = g_DisplayModes[0];
            g_Engine.m_DisplayModeIndex = 0;
            g_DisplayModes[0] = DisplayMode{ kSize, kSize };
            D3DXCreateSprite(screen.device, &sprite);
            g_Engine.m_pSprite = sprite;
            // A 1x1 texture whose single pixel 0xFFFFFFFF is opaque white in A8R8G8B8; it becomes
            // g_pReferenceTexture.
            screen.device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white, nullptr);
            D3DLOCKED_RECT locked = {};
            white->LockRect(0, &locked, nullptr, 0);
            *static_cast<D3DCOLOR*>(locked.pBits) = 0xFFFFFFFF;
            white->UnlockRect(0);
            g_pReferenceTexture = white;
            // MakeHouseModel has already set error.
            if (!MakeHouseModel())
                return;
            city.Build();
            PlaceEntities();
            g_WorldEditorActive = 1;
            SetEditorViewCameras(false, 0.0f, 1600.0f, 0.0f, 8.0f);
            g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, -2500.0f, 1500.0f);
            g_CursorPick.m_vPoint = D3DXVECTOR3(100.0f, 1523.5f, 100.0f);
            g_CursorPick.m_Entity = -1;
            // The effect needs both shader files copied above, so a null result here is reported
            // as the error.
            if (GetEditorEffect() == nullptr)
                error = "the editor's effect did not load";
        }

        // Writes the house to disk, reads it back and builds a skinned mesh from it. On a read
        // failure the model is deleted and false is returned.
        bool MakeHouseModel()
        {
            sys::CreateDirectories("data\\models");
            CMS3DWriter::WriteFile("data\\models\\House.ms3d", MakeHouse());
            CMS3DXModel* model = new CMS3DXModel;
            if (!model->LoadFile("data\\models\\House.ms3d"))
            {
                delete model;
                error = "the house model could not be read";
                return false;
            }
            house = new CD3DSkinnedMesh;
            house->CreateFromMS3DXFile(model, screen.device, -1, 0, 0);
            pEntityModels[kEntityType][0] = house;
            return true;
        }

        // Creates kMaxEntities entities at y 1523.5, with x and z taken from Spread starting at
        // seed 11, so the layout repeats on every run. The vector owns the entities, and
        // g_pEntities holds only raw pointers to them.
        void PlaceEntities()
        {
            unsigned seed = 11;
            for (int i = 0; i < kMaxEntities; ++i)
            {
                entities.push_back(std::make_unique<CBaseEntity>());
                CBaseEntity* e = entities.back().get();
                e->m_ID = i;
                e->m_Type = kEntityType;
                e->m_vPosition = D3DXVECTOR3(Spread(seed), 1523.5f, Spread(seed));
                D3DXMatrixIdentity(&e->m_matOrientation);
                // An identity rotation translated to 7 above the entity's feet; with half extents
                // 4.5, 7, 4.5 the box spans y 1523.5 to 1537.5.
                e->m_Box = OrientedBox(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, e->m_vPosition.x,
                                                  e->m_vPosition.y + 7.0f, e->m_vPosition.z, 1),
                                       D3DXVECTOR3(4.5f, 7.0f, 4.5f));
                g_pEntities[i] = e;
            }
        }

        // g_pEntities is cleared first, because the entities vector is destroyed only after this
        // body runs. Objects made on the device are released before screen.Release.
        ~EditorScene()
        {
            for (int i = 0; i < kMaxEntities; ++i)
                g_pEntities[i] = nullptr;
            g_WorldEditorActive = 0;
            ReleaseEditorShading();
            if (g_pEntityVertexDeclaration)
                g_pEntityVertexDeclaration->Release();
            g_pEntityVertexDeclaration = nullptr;
            pEntityModels[kEntityType][0] = nullptr;
            delete house;
            if (white)
                white->Release();
            if (sprite)
                sprite->Release();
            g_pReferenceTexture = nullptr;
            g_Engine.m_pSprite = nullptr;
            g_Engine.m_D3D.m_pDevice = nullptr;
            g_pD3DDevice = nullptr;
            g_DisplayModes[0] = savedMode;
            screen.Release();
            g_Engine.m_pTimer = nullptr;
            delete timer;
            sys::SetDataRoot("");
        }

        void Frame()
        {
            IDirect3DDevice9* device = screen.device;
            // Clears colour and depth, then draws the viewports and the menu bar inside one scene.
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
            device->BeginScene();
            RenderEditorViewports(g_Engine);
            RenderEditorMenuBar(g_Engine.m_GUI);
            device->EndScene();
            // Waits for the GPU, so the drawing cost falls inside the timed loop.
            glFinish();
        }
    };

    void BM_EditorFourViewFrame(benchmark::State& state)
    {
        // Built once per run, outside the timed loop.
        EditorScene scene;
        if (!scene.error.empty())
        {
            state.SkipWithError(scene.error.c_str());
            return;
        }
        for (auto _ : state)
            scene.Frame();
        state.counters["entities"] = kMaxEntities;
    }
    BENCHMARK(BM_EditorFourViewFrame)->Unit(benchmark::kMillisecond);
}
