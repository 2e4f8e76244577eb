/*
 * Provides a fixture that swaps the world overlay's services and its line-drawing hook for test
 * versions backed by an OverlayWorld, which tests fill in. Each batch of lines the pass draws is
 * copied into a list before being drawn as usual. SetUp saves and zeroes the debug switches,
 * points g_pOverlayWorld at m_World and installs the hooks, and TearDown undoes this in reverse
 * order. Run clears the previous capture, runs RenderWorldOverlay inside a scene and records how
 * many device calls it made. The counting helpers then read the captured batches.
 */
#include "tests/world/WorldOverlayTestFixture.h"

#include "engine/Direct3D.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/GraphicsJournal.h"

#include <cmath>

// The free stub functions cannot capture the fixture, so they reach m_World through this pointer.
// It is set in SetUp and cleared in TearDown.
OverlayWorld* g_pOverlayWorld = nullptr;

namespace
{
    // Holds one entry per call to the line hook, with two vertices per line.
    std::vector<std::vector<LineVertex>> s_Batches;

    // These are the debug switches the fixture saves, zeroes and restores around each test.
    float* const kVariables[] = { &gv_debug_vehicles, &gv_debug_lighting, &gv_debug_triggers, &gv_debug_cameras,
                                  &gv_debug_portals, &gv_render_debuglines, &gv_debug_entity_obb,
                                  &gv_debug_server_client_positions, &gv_debug_decals, &gv_debug_grav_fields,
                                  &gv_debug_ai_nav, &gv_debug_entity_bones, &gv_debug_skid_marks,
                                  &gv_debug_trajectory };
    const size_t kVariableCount = sizeof(kVariables) / sizeof(kVariables[0]);

    void Capture(const LineVertex* vertices, int32_t lines)
    {
        // The vertices are copied first and then passed to the default drawer, so the device
        // journal still records the draw that tests count.
        s_Batches.emplace_back(vertices, vertices + 2 * lines);
        kDefaultLineListServices.m_pfnDrawLines(vertices, lines);
    }

    // The pointer is not checked, so W is only usable between SetUp and TearDown.
    OverlayWorld& W() { return *g_pOverlayWorld; }

    bool Editor() { return W().editor; }
    void Road() { W().calls.push_back("road"); }
    void Vehicles() { W().calls.push_back("vehicles"); }
    void NavMesh() { W().calls.push_back("navmesh"); }
    void City() { W().calls.push_back("city"); }
    void Cameras() { W().calls.push_back("cameras"); }
    void Lights(CBaseEntity*, int32_t* first, int32_t* second)
    {
        *first = W().firstLight;
        *second = W().secondLight;
    }
    void Cursor(D3DXVECTOR3* point, int32_t* entity)
    {
        *point = W().cursor;
        *entity = W().cursorEntity;
    }
    bool Drag(int32_t* slot)
    {
        *slot = W().dragged;
        // A slot of -1 means nothing is being dragged.
        return W().dragged != -1;
    }
    OverlayViewElements View() { return W().view; }
    int32_t Samples(const D3DXVECTOR3** points)
    {
        *points = W().samples.empty() ? nullptr : W().samples.data();
        return static_cast<int32_t>(W().samples.size());
    }
    D3DXVECTOR3 MeshHit() { return W().meshHit; }
    void Segment(D3DXVECTOR3* from, D3DXVECTOR3* to) { *from = *to = D3DXVECTOR3(0, 0, 0); }
    bool Connected() { return W().connected; }
    bool Received(int32_t slot, D3DXVECTOR3* position)
    {
        *position = D3DXVECTOR3(static_cast<float>(slot), 0, 0);
        return true;
    }
    bool Decal(int32_t index, OverlayDecal* decal)
    {
        // An index outside the list returns false and leaves the output untouched.
        if (index < 0 || index >= static_cast<int32_t>(W().decals.size()))
            return false;
        *decal = W().decals[index];
        return true;
    }
    bool Track(int32_t index, D3DXVECTOR3* position, D3DXVECTOR3* linked)
    {
        if (index < 0 || index >= static_cast<int32_t>(W().tracks.size()))
            return false;
        *position = W().tracks[index].first;
        *linked = W().tracks[index].second;
        return true;
    }
    void Ragdoll(D3DXMATRIX* matrices, int32_t, int32_t)
    {
        // Writes exactly 36 identity matrices, so the caller's buffer must hold 36.
        for (int i = 0; i < 36; ++i)
            D3DXMatrixIdentity(&matrices[i]);
    }
    bool ServerJoint(int32_t type, int32_t joint, D3DXVECTOR3* position)
    {
        // Records which type and joint were asked for, so tests can see what the pass queried.
        W().serverJointType = type;
        W().serverJointIndex = joint;
        *position = W().serverJointPosition;
        return W().serverJoint;
    }
    float Clock() { return W().clock; }
    void  RayCast(const D3DXVECTOR3&, const D3DXVECTOR3&, int32_t, D3DXVECTOR3* hit, D3DXVECTOR3* normal)
    {
        *hit = W().rayHit;
        *normal = W().rayNormal;
    }

    // The initialiser is positional, so the order here must match the order of
    // WorldOverlayServices' members.
    const WorldOverlayServices kTestServices = { &Editor,  &Road,     &Vehicles,  &NavMesh,   &City,     &Cameras,
                                                 &Lights,  &Cursor,   &Drag,      &View,      &Samples,  &MeshHit,
                                                 &Segment, &Connected, &Received, &Decal,     &Track,    &Ragdoll,
                                                 &ServerJoint, &Clock, &RayCast };
}

WorldOverlayTest::WorldOverlayTest()
{
    m_Settings.m_bPhysics = false;
    m_Settings.m_bCity = false;
}

void WorldOverlayTest::SetUp()
{
    // The base harness is set up first, and TearDown tears it down last.
    EntityHarnessTest::SetUp();
    for (size_t i = 0; i < kVariableCount; ++i)
    {
        m_SavedVariables[i] = *kVariables[i];
        *kVariables[i] = 0.0f;
    }
    g_pOverlayWorld = &m_World;
    g_WorldOverlayServices = kTestServices;
    // All drawn lines now pass through Capture.
    g_LineListServices = { &Capture };
    s_Batches.clear();
}

void WorldOverlayTest::TearDown()
{
    g_LineListServices = kDefaultLineListServices;
    g_WorldOverlayServices = kGameWorldOverlayServices;
    g_pOverlayWorld = nullptr;
    for (size_t i = 0; i < kVariableCount; ++i)
        *kVariables[i] = m_SavedVariables[i];
    // Clears the ray test point count, so no leftover points reach the next test.
    g_RayTestPointCount = 0;
    EntityHarnessTest::TearDown();
}

std::vector<std::vector<LineVertex>>& WorldOverlayTest::Batches() { return s_Batches; }

void WorldOverlayTest::Run()
{
    s_Batches.clear();
    // Each run starts from empty, so the helpers only see the latest pass.
    m_World.calls.clear();
    // The pass runs inside the frame's scene.
    if (g_pD3DDevice)
        g_pD3DDevice->BeginScene();
    // The journal is cleared after BeginScene, so m_PassCalls counts only the pass's own calls.
    // The editor test expects this count to be 0.
    m_pHarness->Journal()->Clear();
    RenderWorldOverlay();
    m_PassCalls = m_pHarness->Journal()->Size();
    if (g_pD3DDevice)
        g_pD3DDevice->EndScene();
}

int WorldOverlayTest::CountLines(D3DCOLOR colour) const
{
    int lines = 0;
    for (const std::vector<LineVertex>& batch : s_Batches)
        for (size_t i = 0; i + 1 < batch.size(); i += 2)
            lines += batch[i].m_Colour == colour ? 1 : 0;
    return lines;
}

int WorldOverlayTest::TotalLines() const
{
    int lines = 0;
    for (const std::vector<LineVertex>& batch : s_Batches)
        lines += static_cast<int>(batch.size() / 2);
    return lines;
}

bool WorldOverlayTest::AllFinite() const
{
    for (const std::vector<LineVertex>& batch : s_Batches)
        for (const LineVertex& v : batch)
            if (!std::isfinite(v.m_vPosition.x) || !std::isfinite(v.m_vPosition.y) || !std::isfinite(v.m_vPosition.z))
                return false;
    return true;
}

const LineVertex* WorldOverlayTest::FirstLine(D3DCOLOR colour) const
{
    for (const std::vector<LineVertex>& batch : s_Batches)
        for (size_t i = 0; i + 1 < batch.size(); i += 2)
            if (batch[i].m_Colour == colour)
                return &batch[i];
    return nullptr;
}
