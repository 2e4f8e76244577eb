/*
 * Draws lists of world-space sprite vertices through a D3DX effect. CurrentSpriteMatrices
 * snapshots the global view and projection. SetSpriteMatrices loads them into the effect with
 * identity world matrices. DrawSpriteTriangles binds the declaration, texture and technique, then
 * issues one user-memory triangle-list draw per effect pass.
 */
#include "render/SpriteDraw.h"

#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "render/HDRFrameHooks.h"

SpriteMatrices CurrentSpriteMatrices()
{
    return SpriteMatrices{ g_matView, g_matProjection };
}

void SetSpriteMatrices(ID3DXEffect* effect, const SpriteMatrices& matrices)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // D3DX uses row vectors, so view times projection applies the view first.
    const D3DXMATRIX viewProjection = matrices.view * matrices.projection;
    effect->SetMatrix("worldMatrix", &identity);
    effect->SetMatrix("worldInverseTransposeMatrix", &identity);
    effect->SetMatrix("worldViewProjectionMatrix", &viewProjection);
    effect->SetMatrix("viewMatrix", &matrices.view);
}

bool DrawSpriteTriangles(ID3DXEffect* effect, const char* technique, IDirect3DBaseTexture9* texture,
                         const SpriteVertex* vertices, int32_t count, const SpriteMatrices& matrices)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    // Fewer than three vertices make no triangle. Any extra vertices past a multiple of three are
    // dropped by count / 3: eight vertices draw two triangles.
    if (!device || !effect || !vertices || count < 3)
        return false;
    SetSpriteMatrices(effect, matrices);
    device->SetVertexDeclaration(g_HDRSpriteEffect.declaration);
    // No index buffer is bound, because the draw reads its vertices straight from the caller's
    // memory.
    device->SetIndices(nullptr);
    effect->SetTexture("colorMapTexture", texture);
    effect->SetTechnique(technique);
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p)
    {
        effect->BeginPass(p);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(count / 3), vertices, sizeof(SpriteVertex));
        effect->EndPass();
    }
    effect->End();
    return true;
}
