/*
 * Sets up and feeds GPU terrain on a Direct3D 9 device. Initialize checks shader 3.0 and R32F
 * vertex-texture support, compiles two effects, builds an index and a vertex block mesh per level,
 * then creates three vertex declarations and the dynamic instance buffers; any failure calls
 * OnDestroyDevice, which releases everything. SelectTerrainBlocks walks a quadtree over the
 * heightfield's UV square, culling against planes from ExtractFrustumPlanes and appending instance
 * records to one selection set's current buffer slot. BindTerrainBlockStreams binds the level-0
 * mesh for drawing. OnDestroyDevice frees device resources but keeps the mesh records, which the
 * destructor deletes.
 */
#include "terrain/Terrain.h"

#include "terrain/Sky.h"
#include "terrain/TerrainTables.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineCore.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/MessageBox.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
    const char kTerrainEffectPath[]   = "data\\shaders\\GPUTerrain.shader";
    const char kSplattingEffectPath[] = "data\\shaders\\GPUProceduralVirtualTextures.shader";
    // Size of one instance buffer: room for kMaxTerrainInstances records of kTerrainInstanceBytes
    // each, so SelectTerrainBlocks' cap and the buffer size stay in step.
    const int  kInstanceBufferBytes   = kMaxTerrainInstances * kTerrainInstanceBytes;   // 20480

    // Takes the pointer by reference and always nulls it, so a second call on the same member does
    // nothing; every teardown path below relies on this.
    template <typename T>
    void ReleaseAndClear(T*& object)
    {
        if (object != nullptr)
            object->Release();
        object = nullptr;
    }

    void ShowCapabilityFailure(const char* text)
    {
        MessageBox(nullptr, text, "GPUTerrain failed", MB_OK | MB_ICONERROR);
    }

    HRESULT CompileEffect(IDirect3DDevice9* device, const char* path, const char* caption, ID3DXEffect** effect)
    {
        ID3DXBuffer* errors = nullptr;
        HRESULT hr = D3DXCreateEffectFromFile(device, path, nullptr, nullptr,
                                              D3DXSHADER_OPTIMIZATION_LEVEL3 | D3DXSHADER_PARTIALPRECISION, nullptr,
                                              effect, &errors);
        // On success the error buffer may still hold warnings; it is released below on both paths
        // without being shown.
        if (FAILED(hr) && errors != nullptr)
        {
            // The compiler's text is bounded by the buffer size rather than trusted to end in a
            // NUL, then cut to 512 characters to keep the message box readable.
            std::string text(static_cast<const char*>(errors->GetBufferPointer()),
                             strnlen(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize()));
            if (text.size() > 512)
                text.resize(512);
            MessageBox(nullptr, text.c_str(), caption, MB_OK | MB_ICONERROR);
        }
        ReleaseAndClear(errors);
        // Every failure code collapses to E_FAIL, so callers never see the compiler's own HRESULT.
        return FAILED(hr) ? E_FAIL : S_OK;
    }

    // Releases the GPU buffer before deleting the record and nulls the caller's pointer, so
    // SetBlockSize can call it on a level that was never built.
    void ReleaseMesh(TerrainBlockMesh*& mesh)
    {
        if (mesh == nullptr)
            return;
        ReleaseAndClear(mesh->buffer);
        delete mesh;
        mesh = nullptr;
    }

    TerrainBlockMesh* NewMesh(int n, uint8_t flag)
    {
        // Value-initialised, so buffer starts null and count 0 until a Build function fills them;
        // flag nonzero means the mesh has a skirt.
        TerrainBlockMesh* mesh = new TerrainBlockMesh{};
        mesh->rows = n;
        mesh->columns = n;
        mesh->flag = flag;
        return mesh;
    }

    HRESULT BuildVertexMesh(IDirect3DDevice9* device, TerrainBlockMesh* mesh, float skirtHeight)
    {
        if (mesh->rows < 1)
            return E_INVALIDARG;
        std::vector<float> xyz;
        BuildTerrainBlockVertices(mesh->rows, mesh->flag != 0, skirtHeight, &xyz);
        // count is vertices, not floats. For n = 3 with a skirt: 9 grid vertices plus 4n - 4 = 8
        // skirt vertices gives 17.
        mesh->count = static_cast<int32_t>(xyz.size() / 3);
        IDirect3DVertexBuffer9* buffer = nullptr;
        const uint32_t bytes = static_cast<uint32_t>(xyz.size() * sizeof(float));
        // D3DPOOL_DEFAULT buffers are lost with the device, which is why OnDestroyDevice releases
        // them and SetBlockSize rebuilds them.
        if (FAILED(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer, nullptr)))
            return E_FAIL;
        void* data = nullptr;
        // Size 0 locks the whole buffer. On failure the buffer is released and mesh->buffer stays
        // null, although count is already set.
        if (FAILED(buffer->Lock(0, 0, &data, 0)))
        {
            buffer->Release();
            return E_FAIL;
        }
        std::memcpy(data, xyz.data(), bytes);
        buffer->Unlock();
        mesh->buffer = buffer;
        return S_OK;
    }

    HRESULT BuildIndexMesh(IDirect3DDevice9* device, TerrainBlockMesh* mesh)
    {
        if (mesh->rows < 1)
            return E_INVALIDARG;
        std::vector<uint16_t> indices;
        // A skirted level gets the full strip; otherwise four indices 0..3, which address the four
        // corners BuildTerrainBlockVertices emits for n == 1.
        if (mesh->flag != 0)
            BuildTerrainBlockStrip(mesh->rows, &indices);
        else
            indices = { 0, 1, 2, 3 };
        // count is the number of strip indices; indices are 16-bit, so every vertex index must
        // stay below 65536.
        mesh->count = static_cast<int32_t>(indices.size());
        IDirect3DIndexBuffer9* buffer = nullptr;
        const uint32_t bytes = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
        if (FAILED(device->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &buffer,
                                             nullptr)))
            return E_FAIL;
        void* data = nullptr;
        if (FAILED(buffer->Lock(0, 0, &data, 0)))
        {
            buffer->Release();
            return E_FAIL;
        }
        std::memcpy(data, indices.data(), bytes);
        buffer->Unlock();
        mesh->buffer = buffer;
        return S_OK;
    }

    const D3DVERTEXELEMENT9 kStandardElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        D3DDECL_END(),
    };
    const D3DVERTEXELEMENT9 kProjectedElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 0, 12, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        D3DDECL_END(),
    };
    // Stream 0 carries the shared block vertex; stream 1 carries one 20-byte record per instance,
    // read as three floats (TEXCOORD0) then two (TEXCOORD1), the same order in which
    // SelectTerrainBlocks fills TerrainBlockInstance.
    const D3DVERTEXELEMENT9 kInstancedElements[] = {
        { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
        { 1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
        { 1, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1 },
        D3DDECL_END(),
    };

    bool CreateDeclaration(IDirect3DDevice9* device, const D3DVERTEXELEMENT9* elements,
                           IDirect3DVertexDeclaration9** declaration)
    {
        // Any earlier declaration is released first, so running Initialize again does not leak.
        ReleaseAndClear(*declaration);
        return SUCCEEDED(device->CreateVertexDeclaration(elements, declaration));
    }
}

// ---------------------------------------------------------------- block meshes

void BuildTerrainBlockVertices(int n, bool skirt, float skirtHeight, std::vector<float>* xyz)
{
    xyz->clear();
    auto add = [xyz](float x, float y, float z)
    {
        xyz->push_back(x);
        xyz->push_back(y);
        xyz->push_back(z);
    };
    // A single-vertex side would make step divide by zero, so n == 1 gives just the four corners
    // of the unit square.
    if (n == 1)
    {
        add(0.0f, 1.0f, 0.0f);
        add(1.0f, 1.0f, 0.0f);
        add(0.0f, 1.0f, 1.0f);
        add(1.0f, 1.0f, 1.0f);
        return;
    }
    // Grid vertex (row i along z, column j along x) lands at index i * n + j on the plane y = 1;
    // BuildTerrainBlockStrip depends on this numbering.
    const float step = 1.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            add(j * step, 1.0f, i * step);
    if (!skirt)
        return;
    // The skirt ring at y = skirtHeight follows in this fixed order: the z = 0 row (n vertices),
    // then a left/right pair for each inner row, then the z = 1 row. The strip's first, inner and
    // last offsets assume exactly this layout.
    for (int j = 0; j < n; ++j)
        add(j * step, skirtHeight, 0.0f);
    for (int i = 1; i <= n - 2; ++i)
    {
        add(0.0f, skirtHeight, i * step);
        add(1.0f, skirtHeight, i * step);
    }
    for (int j = 0; j < n; ++j)
        add(j * step, skirtHeight, 1.0f);
}

void BuildTerrainBlockStrip(int n, std::vector<uint16_t>* indices)
{
    indices->clear();
    // Indices are appended in pairs, so each pair adds two strip triangles.
    auto add = [indices](int a, int b) { indices->insert(indices->end(), { uint16_t(a), uint16_t(b) }); };
    for (int r = 0; r <= n - 2; ++r)
    {
        // Repeating the previous index and the new row's first vertex makes degenerate triangles
        // that join the rows into one strip. For n = 3: 0,3,1,4,2,5, then 5,3, then 3,6,4,7,5,8.
        if (r > 0)
            add(indices->back(), r * n);
        for (int c = 0; c < n; ++c)
            add(r * n + c, (r + 1) * n + c);
    }
    const int first = n * n;                      // the skirt's first row
    const int inner = first + n;                  // left and right pairs of the inner rows
    const int last = inner + 2 * (n - 2);         // the skirt's last row
    // The skirt walk pairs each skirt vertex with the grid edge vertex above it, going along z =
    // 0, up the x = 1 side, back along z = 1, down the x = 0 side, and closing at (first, 0). For
    // n = 3, after the bridge 8,9 it gives 9,0,10,1,11,2, 13,5, 16,8,15,7,14,6, 12,3, 9,0: 34
    // indices in total.
    add(indices->back(), first);
    for (int c = 0; c < n; ++c)
        add(first + c, c);
    for (int i = 1; i <= n - 2; ++i)
        add(inner + 2 * (i - 1) + 1, i * n + n - 1);
    for (int c = n - 1; c >= 0; --c)
        add(last + c, (n - 1) * n + c);
    for (int i = n - 2; i >= 1; --i)
        add(inner + 2 * (i - 1), i * n);
    add(first, 0);
}

// ---------------------------------------------------------------- initialisation

HRESULT Terrain::Initialize(IDirect3DDevice9* pDevice)
{
    // Capabilities are checked before device is stored; the later steps run in a fixed order,
    // since SetBlockSize and the declarations need device set.
    HRESULT hr = CheckCapabilities(pDevice);
    if (FAILED(hr))
    {
        OnDestroyDevice();
        g_Console.Printf("ERROR! Terrain::CheckCapabilities() Fail!");
        return hr;
    }
    device = pDevice;
    struct Step
    {
        HRESULT (Terrain::*run)();
        const char* failure;
    };
    const Step kSteps[] = {
        { &Terrain::InitializeEffect, "ERROR! Terrain::InitializeEffect() Fail!" },
        { &Terrain::InitializeHeightfield, "ERROR! Terrain::InitializeHeightfield() Fail!" },
        { &Terrain::SetBlockSize, "ERROR! Terrain::SetBlockSize() Fail!" },
    };
    for (const Step& step : kSteps)
        if (FAILED(hr = (this->*step.run)()))
        {
            OnDestroyDevice();
            g_Console.Printf("%s", step.failure);
            // An effect failure is reported as E_FAIL; the other steps pass on their own HRESULT.
            return step.run == &Terrain::InitializeEffect ? E_FAIL : hr;
        }
    const struct
    {
        const D3DVERTEXELEMENT9*      elements;
        IDirect3DVertexDeclaration9** declaration;
        const char*                   failure;
    } kDeclarations[] = {
        { kStandardElements, &m_pStandardDecl,
          "ERROR! Terrain::Initialize::CreateVertexDeclaration() Standard Fail!" },
        { kProjectedElements, &m_pProjectedDecl,
          "ERROR! Terrain::Initialize::CreateVertexDeclaration() Projected Failed!" },
        { kInstancedElements, &m_pInstancedDecl,
          "Terrain::Initialize::CreateVertexDeclaration() Instanced Failed!" },
    };
    for (const auto& d : kDeclarations)
        if (!CreateDeclaration(device, d.elements, d.declaration))
        {
            OnDestroyDevice();
            g_Console.Printf("%s", d.failure);
            return E_FAIL;
        }
    g_Console.Printf("Creating %d instanced terrain data VB(s), supporting up to %d instanced terrain chunks.",
                     kTerrainSelectionSets * kTerrainBufferSlots, kMaxTerrainInstances);
    // One dynamic, write-only buffer per selection set and buffer slot, matching the
    // m_InstanceCount[set][slot] counters that SelectTerrainBlocks fills.
    for (auto& sets : m_pInstancedDataVBs)
        for (IDirect3DVertexBuffer9*& buffer : sets)
        {
            ReleaseAndClear(buffer);
            if (FAILED(device->CreateVertexBuffer(kInstanceBufferBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                                  D3DPOOL_DEFAULT, &buffer, nullptr)))
            {
                // Reported to the caller, which ends the program in order.
                OnDestroyDevice();
                g_Console.Printf("ERROR! Failed to create instanced terrain data vertex buffers!");
                return E_FAIL;
            }
        }
    g_Console.Printf("\tInitialized GPU Terrain successfully!");
    return S_OK;
}

HRESULT Terrain::CheckCapabilities(IDirect3DDevice9* pDevice)
{
    if (pDevice == nullptr)
        return E_INVALIDARG;
    // m_Caps is kept on the object; the shader versions below are read from it.
    if (FAILED(pDevice->GetDeviceCaps(&m_Caps)))
        return E_FAIL;
    if (m_Caps.VertexShaderVersion < D3DVS_VERSION(3, 0))
    {
        ShowCapabilityFailure("GPU Terrain cannot run. Vertex shader 3.0 is not supported.");
        return E_FAIL;
    }
    if (m_Caps.PixelShaderVersion < D3DPS_VERSION(3, 0))
    {
        ShowCapabilityFailure("GPU Terrain cannot run. Pixel shader 3.0 is not supported.");
        return E_FAIL;
    }
    IDirect3D9* d3d = nullptr;
    D3DDISPLAYMODE mode{};
    // Short-circuits, so any failing call leaves vertexTextures false. The check uses the engine's
    // adapter and its current display-mode format, asking whether R32F textures can be sampled in
    // the vertex shader on the HAL device.
    bool vertexTextures = SUCCEEDED(pDevice->GetDirect3D(&d3d)) && d3d != nullptr &&
                          SUCCEEDED(d3d->GetAdapterDisplayMode(g_pEngineCore->m_D3D.m_Adapter, &mode)) &&
                          SUCCEEDED(d3d->CheckDeviceFormat(g_pEngineCore->m_D3D.m_Adapter, D3DDEVTYPE_HAL, mode.Format,
                                                           D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE,
                                                           D3DFMT_R32F));
    // GetDirect3D adds a reference, so it is dropped here whether or not the checks passed.
    ReleaseAndClear(d3d);
    if (!vertexTextures)
    {
        ShowCapabilityFailure("GPU Terrain cannot run. D3DFMT_R32F cannot be used for vertex textures.");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Terrain::InitializeEffect()
{
    ReleaseAndClear(m_pEffect);
    ReleaseAndClear(m_pSplattingEffect);
    // The splatting effect is only compiled if the terrain effect succeeds.
    if (FAILED(CompileEffect(device, kTerrainEffectPath, "GPUTerrain Failed! -> GPU Terrain shader load", &m_pEffect)))
        return E_FAIL;
    if (FAILED(CompileEffect(device, kSplattingEffectPath, "GPUTerrain Failed! -> GPU Texture Splatting shader load",
                             &m_pSplattingEffect)))
        return E_FAIL;
    return S_OK;
}

HRESULT Terrain::InitializeHeightfield()
{
    if (device == nullptr)
        return E_INVALIDARG;
    // No heightfield data is loaded here: it only sets the box top used for culling, the LOD
    // threshold used in selection, and the engine's weather.
    TerrainMaxElevation = kTerrainHeightScale;
    m_fLODDistance = kTerrainLODDistance;
    g_pEngineCore->SetWeatherCondition();
    return S_OK;
}

HRESULT Terrain::SetBlockSize()
{
    for (int level = 0; level < kTerrainLevels; ++level)
        m_BlockSize[level] = kTerrainLevelTable[level].verticesASide;
    for (int level = 0; level < kTerrainLevels; ++level)
    {
        ReleaseMesh(m_pBlockIndices[level]);
        ReleaseMesh(m_pBlockVertices[level]);
        const int n = m_BlockSize[level];
        const bool skirt = kTerrainLevelTable[level].skirtHeight > 0.0f;
        // Both meshes of a level share the skirt flag, taken from whether the table gives that
        // level a positive skirtHeight.
        m_pBlockIndices[level] = NewMesh(n, skirt ? 1 : 0);
        m_pBlockVertices[level] = NewMesh(n, skirt ? 1 : 0);
        // The index mesh is built before the vertex mesh. On failure OnDestroyDevice releases
        // every buffer but leaves the mesh records for ReleaseMesh or the destructor.
        if (n < 1 || device == nullptr || FAILED(BuildIndexMesh(device, m_pBlockIndices[level])) ||
            FAILED(BuildVertexMesh(device, m_pBlockVertices[level], kTerrainLevelTable[level].skirtHeight)))
        {
            OnDestroyDevice();
            return E_FAIL;
        }
    }
    m_QuadtreeDepth = QuadtreeDepthFor(static_cast<int32_t>(m_HeightfieldDesc.Width));
    return S_OK;
}

int32_t QuadtreeDepthFor(int32_t width)
{
    // Counts level-0 blocks along one side; the loop then finds the smallest depth with 2^depth >=
    // blocks. For width 1025 and 33 vertices a side: 1024 / 32 = 32 blocks, and reach runs 1, 2,
    // 4, 8, 16, giving depth 5. One block or fewer gives 0.
    const int32_t blocks = (width - 1) / (kTerrainLevelTable[0].verticesASide - 1);
    int32_t depth = 0;
    for (int32_t reach = 1; reach < blocks; reach *= 2)
        ++depth;
    return depth;
}

// ---------------------------------------------------------------- release

void Terrain::OnDestroyDevice()
{
    g_Console.Printf("Terrain::OnDestroyDevice()");
    if (device != nullptr)
    {
        // Unbinds streams and indices before the buffers are released, so the device keeps no
        // references to them.
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetStreamSource(1, nullptr, 0, 0);
        device->SetIndices(nullptr);
    }
    ReleaseAndClear(m_pColorHeightMap);
    ReleaseAndClear(m_pNormalLightingMap);
    ReleaseAndClear(m_pMaskMap);
    ReleaseAndClear(m_pHeightMap16);
    ReleaseAndClear(m_pSpareTexture);
    ReleaseAndClear(m_pEffect);
    ReleaseAndClear(m_pSplattingEffect);
    ReleaseAndClear(m_pStandardDecl);
    ReleaseAndClear(m_pProjectedDecl);
    ReleaseAndClear(m_pInstancedDecl);
    // Only the GPU buffers are released; the mesh records stay allocated, so later ReleaseMesh
    // calls and the destructor still find them.
    for (int level = 0; level < kTerrainLevels; ++level)
    {
        if (m_pBlockIndices[level] != nullptr)
            ReleaseAndClear(m_pBlockIndices[level]->buffer);
        if (m_pBlockVertices[level] != nullptr)
            ReleaseAndClear(m_pBlockVertices[level]->buffer);
    }
    for (auto& sets : m_pInstancedDataVBs)
        for (IDirect3DVertexBuffer9*& buffer : sets)
            ReleaseAndClear(buffer);
    // Nulled last, so BindTerrainBlockStreams and InitializeHeightfield refuse to run until
    // Initialize succeeds again.
    device = nullptr;
}

Terrain::~Terrain()
{
    for (int level = 0; level < kTerrainLevels; ++level)
    {
        delete m_pBlockIndices[level];
        delete m_pBlockVertices[level];
    }
}

int32_t Terrain::GetInstanceCount() const
{
    int32_t total = 0;
    for (int set = 0; set < kTerrainSelectionSets; ++set)
        total += m_InstanceCount[set][0];
    return total;
}

// ---------------------------------------------------------------- selection

void SelectTerrainBlocks(Terrain* t, float minU, float minV, float maxU, float maxV, int32_t depth, float size,
                         int32_t set, TerrainBlockInstance* out)
{
    // Indoor levels select nothing, leaving the counters untouched.
    if (g_Sky.m_IsIndoorLevel)
        return;
    const float width = static_cast<float>(t->m_HeightfieldDesc.Width);
    const float height = static_cast<float>(t->m_HeightfieldDesc.Height);
    for (;;)
    {
        bool visible = true;
        // The culling box spans U along x and V along z, from 0 up to TerrainMaxElevation; only
        // set 0 counts culled blocks.
        if (t->m_bFrustumCulling == 1 &&
            IsBoxOutsideFrustum(t->m_TerrainFrustum, minU, 0.0f, minV, maxU, TerrainMaxElevation, maxV))
        {
            visible = false;
            if (set == 0)
                ++t->m_CulledBlocks;
        }
        const float midU = (minU + maxU) / 2.0f, midV = (minV + maxV) / 2.0f;
        // The block centre is turned from UV into world metres before measuring the ground-plane
        // distance to the eye.
        const float dx = width * midU * kTerrainUnitMetres + kTerrainWorldOffset - t->m_EyePosition.x;
        const float dz = height * midV * kTerrainUnitMetres + kTerrainWorldOffset - t->m_EyePosition.z;
        const float distance = sqrtf(dx * dx + dz * dz);
        // step is heightfield texels between adjacent block vertices: with width 1025 and 33
        // vertices, the root gives 1025 / 32 ≈ 32.0 and each split halves it.
        const float step = width * (maxU - minU) / static_cast<float>(t->m_BlockSize[0] - 1);
        // A block is kept whole once distance / step exceeds m_fLODDistance, or at the bottom of
        // the tree. With step 32 and a centre 200 m away the ratio is 6.25, so the block is kept
        // whole when m_fLODDistance is below 6.25.
        if (t->m_fLODDistance < distance / step || depth < 1)
        {
            int32_t& count = t->m_InstanceCount[set][t->m_CurrentBuffer];
            // Blocks past the kMaxTerrainInstances cap are dropped without notice.
            if (visible && count < kMaxTerrainInstances)
                out[count++] = TerrainBlockInstance{ minU, minV, size, { 0.0f, 0.0f } };
            return;
        }
        if (!visible)
            return;
        // size is halved once per level and shared by all four children.
        size /= 2.0f;
        // Three quadrants are visited by recursion; the fourth (max U, max V) is handled by the
        // next pass of the loop, with minU, minV and depth updated in place.
        SelectTerrainBlocks(t, minU, minV, midU, midV, depth - 1, size, set, out);
        SelectTerrainBlocks(t, midU, minV, maxU, midV, depth - 1, size, set, out);
        SelectTerrainBlocks(t, minU, midV, midU, maxV, depth - 1, size, set, out);
        minU = midU;
        minV = midV;
        --depth;
    }
}

void ExtractFrustumPlanes(const D3DXMATRIX& m, D3DXPLANE* planes)
{
    const D3DXVECTOR4 c1(m.m[0][0], m.m[1][0], m.m[2][0], m.m[3][0]), c2(m.m[0][1], m.m[1][1], m.m[2][1], m.m[3][1]);
    const D3DXVECTOR4 c3(m.m[0][2], m.m[1][2], m.m[2][2], m.m[3][2]), c4(m.m[0][3], m.m[1][3], m.m[2][3], m.m[3][3]);
    // Planes from the combined matrix's columns, in the order left, right, top, bottom, near, far.
    // Near is c3 alone because Direct3D clip depth starts at 0.
    const D3DXVECTOR4 rows[kTerrainFrustumPlanes] = { c4 + c1, c4 - c1, c4 - c2, c4 + c2, c3, c4 - c3 };
    for (int i = 0; i < kTerrainFrustumPlanes; ++i)
    {
        const D3DXPLANE plane{ rows[i].x, rows[i].y, rows[i].z, rows[i].w };
        // Normalising makes each plane's a*x + b*y + c*z + d a signed distance, with the inside
        // positive.
        D3DXPlaneNormalize(&planes[i], &plane);
    }
}

bool IsBoxOutsideFrustum(const D3DXPLANE* planes, float minX, float minY, float minZ, float maxX, float maxY,
                         float maxZ)
{
    for (int i = 0; i < kTerrainFrustumPlanes; ++i)
    {
        const D3DXPLANE& p = planes[i];
        bool allBehind = true;
        // Bits 0, 1 and 2 of corner choose max or min on x, y and z. The loop stops at the first
        // corner in front of the plane.
        for (int corner = 0; corner < 8 && allBehind; ++corner)
        {
            const float x = corner & 1 ? maxX : minX, y = corner & 2 ? maxY : minY, z = corner & 4 ? maxZ : minZ;
            allBehind = p.a * x + p.b * y + p.c * z + p.d < 0.0f;
        }
        // A box counts as outside only if all eight corners are behind one single plane, so some
        // boxes outside the frustum are still reported visible.
        if (allBehind)
            return true;
    }
    return false;
}

bool BindTerrainBlockStreams()
{
    Terrain& t = g_Terrain;
    // Only level 0's meshes are bound; every other level's buffers are ignored here.
    if (t.device == nullptr || t.m_pStandardDecl == nullptr || t.m_pBlockIndices[0] == nullptr ||
        t.m_pBlockVertices[0] == nullptr || t.m_pBlockIndices[0]->buffer == nullptr ||
        t.m_pBlockVertices[0]->buffer == nullptr)
        return false;
    auto* indices = static_cast<IDirect3DIndexBuffer9*>(t.m_pBlockIndices[0]->buffer);
    auto* vertices = static_cast<IDirect3DVertexBuffer9*>(t.m_pBlockVertices[0]->buffer);
    // Stops at the first failing call, leaving the earlier bindings in place. A frequency of 1 on
    // streams 0 and 1 turns instancing off, so a following draw is not instanced.
    return SUCCEEDED(t.device->SetVertexDeclaration(t.m_pStandardDecl)) &&
           SUCCEEDED(t.device->SetIndices(indices)) &&
           SUCCEEDED(t.device->SetStreamSource(0, vertices, 0, kTerrainVertexBytes)) &&
           SUCCEEDED(t.device->SetStreamSourceFreq(0, 1)) && SUCCEEDED(t.device->SetStreamSourceFreq(1, 1));
}
