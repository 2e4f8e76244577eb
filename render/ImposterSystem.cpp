// The imposter records and their quad templates, the refresh rules, the
// pictures rendered into the atlas cells and the one vertex buffer of every
// visible imposter.
#include "render/ImposterSystem.h"

#include "engine/Console.h"
#include "engine/Direct3D.h"
#include "engine/EngineLog.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/VisibilityCells.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace
{
    const uint32_t kImposterFVF = 0x152;          // position, normal, diffuse, one texture pair
    const uint32_t kDynamicWriteOnly = 520;
    // The bytes one record's quad takes in the vertex buffer; FillVertexBuffer packs quads at
    // multiples of this.
    const uint32_t kRecordBytes = kImposterQuadVertices * sizeof(ImposterVertex);
    const int      kFastRefreshTypes[] = { 4, 7, 21, 28, 33, 41, 94 };
    const int      kNeverImposterType = 16;
    const int      kStaggerSpread = 50;            // ms
    // The screen rect is 32 x 32 pixels around the projected point. It counts as on screen only
    // when all of it lies inside the viewport.
    const float    kEdgeBand = 16.0f;              // pixels around the projected position
    const float    kMinScreenDepth = 0.01f;
    const float    kTurnDot = 0.9f;                // about 26 degrees around the entity
    const float    kCentreLift = 6.0f;
    const float    kTargetDrop = 3.0f;
    const float    kImposterSizeScale = 0.225f * 0.55f;
    const float    kQuadScale = 1.3f;
    const float    kCameraBack = 4.0f;
    const float    kOrthoScale = 5.5f;

    // Corner offsets and cell-relative texture coordinates of the two triangles.
    const float kCorners[kImposterQuadVertices][4] = {
        { -1.0f, -1.0f, 0.0f, 1.0f }, { 1.0f, -1.0f, 1.0f, 1.0f }, { -1.0f, 1.0f, 0.0f, 0.0f },
        { 1.0f, -1.0f, 1.0f, 1.0f },  { 1.0f, 1.0f, 1.0f, 0.0f },  { -1.0f, 1.0f, 0.0f, 0.0f },
    };

    // Sets the record's place in the atlas. Both cellU and cellV step by 1/kImposterColumns, so
    // with 8 columns, column 2 and row 3 start at (0.25, 0.375). The template corners and the
    // current quad start out equal; the quad's positions are rewritten every frame.
    void FillTemplate(ImposterRecord& r, int index, int column, int row)
    {
        const float cell = 1.0f / kImposterColumns;
        r = ImposterRecord{};
        r.cellU = static_cast<float>(column) * cell;
        r.cellV = static_cast<float>(row) * cell;
        for (int k = 0; k < kImposterQuadVertices; ++k)
        {
            ImposterVertex& v = r.templateQuad[k];
            v.position = D3DXVECTOR3(kCorners[k][0], kCorners[k][1], 0.0f);
            v.normal = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            v.diffuse = 0xFFFFFFFF;
            v.u = r.cellU + kCorners[k][2] * cell;
            v.v = r.cellV + kCorners[k][3] * cell;
            r.quad[k] = v;
        }
        r.needsRefresh = 1;
        r.unused1 = FLT_MAX;
        // Records that become due together are spread over the stagger.
        r.stagger = index;
    }

    bool IsFastRefreshType(int type)
    {
        return std::find(std::begin(kFastRefreshTypes), std::end(kFastRefreshTypes), type) !=
               std::end(kFastRefreshTypes);
    }

    // Returns the fallback when the vector is too short to normalise, as when the eye sits exactly
    // at the centre.
    D3DXVECTOR3 UnitOr(const D3DXVECTOR3& v, const D3DXVECTOR3& fallback)
    {
        const float length = D3DXVec3Length(&v);
        return length > 1e-6f ? v / length : fallback;
    }

    // Marks the record in use while its slot is below kImposterCount and the entity lookup
    // succeeds. It then flags the record for a new picture when the picture is older than the
    // refresh interval plus the stagger. It also flags it when the eye has turned around the
    // picture's centre far enough that the dot product with the pictured direction is 0.9 or less.
    // A pending request is never cleared here.
    void MarkIfDue(ImposterRecord& r, int32_t slot, const D3DXVECTOR3& eye, double now)
    {
        ImposterEntity e;
        if (slot >= kImposterCount || !g_ImposterServices.m_pfnGetImposterEntity(slot, &e))
        {
            r.inUse = 0;
            return;
        }
        const float interval = ImposterRefreshInterval(e, IsCellVisible(e.cell));
        r.inUse = 1;
        if (r.needsRefresh)
            return;
        // Example: an interval of 400 ms and a stagger of 137 ask for a refresh once the picture
        // is more than 437 ms old.
        if (now - r.lastPictureMs > interval + static_cast<float>(r.stagger % kStaggerSpread))
        {
            r.needsRefresh = 1;
            return;
        }
        // With the fallback, the dot product equals 1 for a unit stored direction, so an eye
        // exactly at the centre asks for nothing.
        const D3DXVECTOR3 toEye = UnitOr(eye - r.centre, r.direction);
        if (D3DXVec3Dot(&toEye, &r.direction) <= kTurnDot)
            r.needsRefresh = 1;
    }

    // Only an entity whose own model is no longer drawn, being past the
    // distance it is drawn to, stands as an imposter: a quad over a drawn
    // model would hide it behind its own coarse picture.
    bool StandsAsImposter(const ImposterEntity& e)
    {
        return e.rootInView && e.pastModelReach && e.type != kNeverImposterType;
    }

    // The screen test and the quad of this frame; coming on screen asks for
    // a picture.
    void UpdateImposterBillboard(ImposterRecord& r, const ImposterEntity& e, float size, const D3DVIEWPORT9& screen,
                                 const D3DXMATRIX& view, const D3DXMATRIX& projection)
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DXVECTOR3 at;
        D3DXVec3Project(&at, &e.position, &screen, &projection, &view, &identity);
        r.screenRect[0] = at.x - kEdgeBand;
        r.screenRect[1] = at.y - kEdgeBand;
        r.screenRect[2] = at.x + kEdgeBand;
        r.screenRect[3] = at.y + kEdgeBand;
        const bool on = r.screenRect[0] >= static_cast<float>(screen.X) &&
                        r.screenRect[1] >= static_cast<float>(screen.Y) &&
                        r.screenRect[2] <= static_cast<float>(screen.X + screen.Width) &&
                        r.screenRect[3] <= static_cast<float>(screen.Y + screen.Height) && at.z >= kMinScreenDepth;
        if (on && !r.onScreen)
            r.needsRefresh = 1;
        r.onScreen = on ? 1 : 0;
        for (int k = 0; k < kImposterQuadVertices; ++k)
        {
            r.quad[k].position = r.templateQuad[k].position * (size * kQuadScale);
            r.quad[k].normal = e.position;
        }
    }

    // The entity drawn into its cell with an orthographic look at its
    // centre from the eye's side; the centre and direction of this picture
    // are what the turn rule compares with later.
    void RenderImposterPicture(ImposterRecord& r, int32_t slot, const ImposterEntity& e, float size,
                               const D3DXVECTOR3& eye, const CRenderTexture& texture, double now)
    {
        IDirect3DDevice9* device = g_pD3DDevice;
        const D3DXVECTOR3 centre = e.position + D3DXVECTOR3(0.0f, kCentreLift, 0.0f);
        const D3DXVECTOR3 direction = UnitOr(eye - centre, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
        const D3DXVECTOR3 target = centre - D3DXVECTOR3(0.0f, kTargetDrop, 0.0f);
        const D3DXVECTOR3 from = target + direction * (size * kCameraBack);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &from, &target, &up);
        D3DXMatrixOrthoLH(&projection, size * kOrthoScale, size * kOrthoScale, 0.001f, 2000.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // The cell's pixel rectangle in the atlas. The Clear below wipes only this cell, to
        // transparent black and depth 1.
        const D3DVIEWPORT9 cell = { static_cast<uint32_t>(r.cellU * static_cast<float>(texture.m_iWidth)),
                                    static_cast<uint32_t>(r.cellV * static_cast<float>(texture.m_iHeight)),
                                    static_cast<uint32_t>(texture.m_iWidth / kImposterColumns),
                                    static_cast<uint32_t>(texture.m_iHeight / kImposterRows), 0.0f, 1.0f };
        device->SetViewport(&cell);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
        g_ImposterServices.m_pfnRenderImposterPicture(slot, ImposterModelVariant(e), target);
        r.needsRefresh = 0;
        r.inUse = 1;
        r.hasPicture = 1;
        // The picture's time, centre and direction are what MarkIfDue's age and turn rules later
        // compare with.
        r.lastPictureMs = static_cast<float>(now);
        r.centre = centre;
        r.direction = direction;
    }

    // Binds the atlas and the shared depth surface; false, logged, when
    // either cannot be set (the frame's pictures then wait for a later one).
    bool BindAtlas(IDirect3DDevice9* device, const CRenderTexture* texture)
    {
        if (!texture || !texture->m_pTextureSurf || FAILED(device->SetRenderTarget(0, texture->m_pTextureSurf)))
        {
            g_Console.Printf("Error - pImposterRenderTexture->m_pTextureSurf FAILED SetRenderTarget() in "
                             "GenerateEntityImposters()");
            return false;
        }
        // If setting the depth surface fails, the atlas stays bound as the target until
        // GenerateEntityImposters restores the saved one.
        if (FAILED(device->SetDepthStencilSurface(g_Engine.m_pProjectedZBuffer)))
        {
            g_Console.Printf("Error - m_pProjectedZBuffer FAILED SetDepthStencilSurface() in GenerateEntityImposters()");
            return false;
        }
        return true;
    }

    // Rewrites the whole buffer under a discard lock. It packs, back to back, the quads of records
    // that are in use, pictured, on screen and still standing as imposters: the third accepted
    // record goes at byte 2 x kRecordBytes. Each record adds at most one quad, so they fit the
    // buffer's m_iRecordCount quads. A failed lock leaves the count at 0, so DrawImposters draws
    // nothing.
    void FillVertexBuffer(CImposterSystem* system, int index)
    {
        system->m_iPrimitiveCount = 0;
        uint8_t* bytes = nullptr;
        if (!system->m_pVertexBuffer ||
            FAILED(system->m_pVertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&bytes), D3DLOCK_DISCARD)) || !bytes)
            return;
        for (int i = 0; i < system->m_iRecordCount; ++i)
        {
            const ImposterRecord& r = system->m_pRecords[i];
            ImposterEntity e;
            if (!r.inUse || !r.hasPicture || !r.onScreen ||
                !g_ImposterServices.m_pfnGetImposterEntity(index * kImposterCount + i, &e) || !StandsAsImposter(e))
                continue;
            memcpy(bytes + static_cast<size_t>(system->m_iPrimitiveCount / 2) * kRecordBytes, r.quad, kRecordBytes);
            system->m_iPrimitiveCount += 2;
        }
        system->m_pVertexBuffer->Unlock();
    }
}

// Example: an entity 2500 units away, out of view, with a nonzero physics type and not a fast
// type, gets k = 5, which is 800 ms, then x 4 = 3200 ms. One 200 units away, in view, in a visible
// cell gets 100 ms, or 150 ms with physics type 0. Entities that refresh every frame get 0.
float ImposterRefreshInterval(const ImposterEntity& entity, bool cellVisible)
{
    if (entity.refreshEveryFrame)
        return 0.0f;
    const float k = std::clamp(entity.cameraDistance / 500.0f, 1.0f, 10.0f);
    float interval = k * 100.0f + 300.0f;
    if ((entity.rootInView && entity.cameraDistance < 1000.0f) || IsFastRefreshType(entity.type))
        interval = 100.0f;
    if (entity.physicsType == 0)
        interval *= 1.5f;
    if (!entity.rootInView || !cellVisible)
        interval *= 4.0f;
    return interval;
}

// The second model (variant 1) is used only for an uncontrolled entity that has one and lies at
// least size x 2.7 + 30 away: 138 units for size 40.
int ImposterModelVariant(const ImposterEntity& entity)
{
    if (entity.controlled || !entity.hasSecondModel ||
        entity.cameraDistance < entity.size * 0.225f * 12.0f + 30.0f)
        return 0;
    return 1;
}

// Drops any earlier records and buffer, then builds the records column by column (index = column x
// rows + row). Reset then clears their in-use flags.
void CImposterSystem::AllocImposters()
{
    Release();
    m_iColumns = kImposterColumns;
    m_iRows = kImposterRows;
    m_iRecordCount = kImposterCount;
    m_pRecords = new ImposterRecord[kImposterCount];
    g_Console.Printf("CImposterSystem::AllocImposters-[Imposter Rendering System - %d ( %d) Imposters]", m_iRecordCount,
                     kImposterCount);
    // Runs after m_iRecordCount is set, because that count sizes the buffer. A failure is only
    // logged: the records are still built, and DrawImposters then draws nothing.
    InitVertexBuffer();
    for (int column = 0; column < kImposterColumns; ++column)
        for (int row = 0; row < kImposterRows; ++row)
        {
            const int index = column * kImposterRows + row;
            FillTemplate(m_pRecords[index], index, column, row);
        }
    Reset();
}

bool CImposterSystem::InitVertexBuffer()
{
    if (m_pVertexBuffer)
    {
        m_pVertexBuffer->Release();
        m_pVertexBuffer = nullptr;
    }
    IDirect3DDevice9* device = g_pD3DDevice;
    // A default-pool buffer sized for one quad per record; any earlier buffer was released above.
    if (!device || FAILED(device->CreateVertexBuffer(static_cast<uint32_t>(m_iRecordCount) * kRecordBytes,
                                                     kDynamicWriteOnly, kImposterFVF, D3DPOOL_DEFAULT,
                                                     &m_pVertexBuffer, nullptr)))
    {
        m_pVertexBuffer = nullptr;
        WriteLogLine("ERROR! Failed to create vertex buffer in CImposterSystem::InitVertexBuffer");
        return false;
    }
    return true;
}

// Clears the slots' flags and values, sets their matrices to identity and marks every record
// unused. Pictures, pending refreshes and the buffer stay as they are.
void CImposterSystem::Reset()
{
    for (ImposterSlot& slot : m_Slots)
    {
        slot.flag = 0;
        std::fill(std::begin(slot.values), std::end(slot.values), 0.0f);
        D3DXMatrixIdentity(&slot.matrix);
    }
    if (m_pRecords)
        for (int i = 0; i < m_iRecordCount; ++i)
            m_pRecords[i].inUse = 0;
}

ImposterRecord* CImposterSystem::GetImposter(int index)
{
    // An out-of-range index is logged and answered with the first record, or with null before
    // AllocImposters has run.
    if (index < 0 || index >= m_iRecordCount)
    {
        g_Console.Printf("ERROR: Invalid GetImposter() Index!");
        return m_pRecords;
    }
    return &m_pRecords[index];
}

void CImposterSystem::Release()
{
    // The counts go to zero together with the memory, so loops over m_iRecordCount see no records
    // afterwards.
    m_iUnused0 = m_iColumns = m_iRows = m_iRecordCount = 0;
    m_iPrimitiveCount = 0;
    delete[] m_pRecords;
    m_pRecords = nullptr;
    if (m_pVertexBuffer)
    {
        m_pVertexBuffer->Release();
        m_pVertexBuffer = nullptr;
    }
}

// Each frame this marks due records and saves the viewport, view and projection. It then lets
// GenerateEntityImposters draw pictures into the atlas, restores the saved state with an identity
// world, and refills the vertex buffer. In the main-menu scene it returns before any of this,
// leaving the buffer and count as they were.
void UpdateImposters(CImposterSystem* system, int index)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!system || !system->m_pRecords || !device)
        return;
    // Without the atlas (its creation failed and said so) nothing can be
    // pictured or drawn, and saying so again every frame would flood the log.
    if (!g_ImposterRenderTexture[0].m_pTextureSurf)
    {
        system->m_iPrimitiveCount = 0;
        return;
    }
    if (g_ImposterServices.m_pfnIsMainMenuScene())
        return;
    system->m_iActiveCount = system->m_iRecordCount;
    const D3DXVECTOR3 eye = -g_Engine.m_vViewPosition;
    const double now = GetTimerTime();
    for (int i = 0; i < system->m_iRecordCount; ++i)
        MarkIfDue(system->m_pRecords[i], index * kImposterCount + i, eye, now);

    D3DVIEWPORT9 viewport;
    D3DXMATRIX view, projection, identity;
    device->GetViewport(&viewport);
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    GenerateEntityImposters(index, system, eye, &g_ImposterRenderTexture[0]);
    device->SetViewport(&viewport);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    FillVertexBuffer(system, index);
}

void GenerateEntityImposters(int index, CImposterSystem* system, const D3DXVECTOR3& eye, CRenderTexture* texture)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    D3DVIEWPORT9 screen;
    D3DXMATRIX view, projection, world;
    device->GetViewport(&screen);
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    device->GetTransform(D3DTS_WORLD, &world);
    IDirect3DSurface9* savedTarget = nullptr;
    IDirect3DSurface9* savedDepth = nullptr;
    device->GetRenderTarget(0, &savedTarget);
    device->GetDepthStencilSurface(&savedDepth);
    // Billboards and screen tests run even when the bind failed; only the pictures wait, because
    // needsRefresh stays set.
    const bool bound = BindAtlas(device, texture);
    const double now = GetTimerTime();
    for (int i = 0; i < system->m_iRecordCount; ++i)
    {
        ImposterRecord& r = system->m_pRecords[i];
        const int32_t slot = index * kImposterCount + i;
        ImposterEntity e;
        if (!r.inUse || !g_ImposterServices.m_pfnGetImposterEntity(slot, &e))
            continue;
        if (!StandsAsImposter(e))
        {
            r.onScreen = 0;   // standing as an imposter again counts as coming on screen
            continue;
        }
        const float size = e.size * kImposterSizeScale;
        UpdateImposterBillboard(r, e, size, screen, view, projection);
        if (r.needsRefresh && bound)
            RenderImposterPicture(r, slot, e, size, eye, *texture, now);
    }
    // Everything taken above is put back, then the references from the Get calls are released.
    device->SetRenderTarget(0, savedTarget);
    device->SetDepthStencilSurface(savedDepth);
    device->SetViewport(&screen);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_WORLD, &world);
    if (savedTarget)
        savedTarget->Release();
    if (savedDepth)
        savedDepth->Release();
}

void DrawImposters(CImposterSystem* system)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    // Draws the packed quads as one triangle list from vertex 0 and puts the previous FVF back.
    // The stream source stays bound to the imposter buffer.
    if (!system || system->m_iPrimitiveCount <= 0 || !system->m_pVertexBuffer || !device)
        return;
    uint32_t savedFVF = 0;
    device->GetFVF(&savedFVF);
    device->SetFVF(kImposterFVF);
    device->SetStreamSource(0, system->m_pVertexBuffer, 0, sizeof(ImposterVertex));
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(system->m_iPrimitiveCount));
    device->SetFVF(savedFVF);
}
