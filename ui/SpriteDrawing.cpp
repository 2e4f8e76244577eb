/*
 * Draws single sprites and keeps the engine's overlay sprite slots and transform history.
 * DrawSprite wraps one draw in its own Begin, Flush and End, setting blend and write states around
 * it. AddOverlaySprite fills a slot; each UpdateOverlaySprites call fades marked slots and steps
 * their atlas frames. Slots are freed by ClearOverlaySprites, by a fade reaching zero, or by a
 * non-looping animation ending. The history shifts older matrices down on each push.
 */
#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "ui/SpriteDrawing.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/system/Random.h"

uint8_t               g_bAdditiveSprites = 0;
TransformHistoryEntry g_TransformHistory[kTransformHistory];
int32_t               g_ActiveOverlaySprites = 0;

namespace
{
    // Direct3D colour-write masks: 7 enables red, green and blue; 15 also enables alpha.
    const uint32_t kWriteColourOnly = 7;   // red, green, blue
    const uint32_t kWriteAll = 15;
    // Alpha lost per update while fading: an alpha of 1.0 reaches zero on the 26th update.
    const float    kFadeStep = 10.0f / 255.0f;
    const int      kAtlasColumns = 4;
    const float    kAtlasCell = 0.25f;

    int32_t NowMs()
    {
        // The timer's milliseconds are truncated to a 32-bit integer.
        return static_cast<int32_t>(GetTimerTime());
    }

    int FindFreeSlot()
    {
        // Slots below kFirstFreeOverlaySlot are never handed out by the search.
        for (int slot = kFirstFreeOverlaySlot; slot < kOverlaySpriteSlots; ++slot)
            if (!g_Engine.m_ScreenSprites[slot].used)
                return slot;
        return -1;
    }

    void AdvanceFrame(ScreenSpriteSlot& sprite, int32_t now)
    {
        if (now - sprite.frameStartMs < sprite.frameTimeMs)
            return;
        if (sprite.frameCount > 1 && sprite.currentFrame <= sprite.frameCount)
        {
            // Frames map row-major onto the 4 x 4 atlas: frame 6 gives u = 0.5, v = 0.25.
            sprite.u = static_cast<float>(sprite.currentFrame % kAtlasColumns) * kAtlasCell;
            sprite.v = static_cast<float>(sprite.currentFrame / kAtlasColumns) * kAtlasCell;
        }
        sprite.frameStartMs = now;
        // After the last frame the counter wraps to 0 and is then incremented to 1; a non-looping
        // sprite is freed at that point.
        if (sprite.currentFrame >= sprite.frameCount)
        {
            sprite.currentFrame = 0;
            if (!sprite.loop)
                sprite.used = false;
        }
        ++sprite.currentFrame;
    }
}

void CGameEngine::DrawSprite(const D3DXVECTOR2* scale, IDirect3DTexture9* texture, const RECT* sourceRect,
                             const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* position,
                             D3DCOLOR colour)
{
    IDirect3DDevice9* device = m_D3D.m_pDevice;
    // Without a device or a sprite batch, nothing is drawn.
    if (!device || !m_pSprite)
        return;
    // unit serves both as the default scale and as the default rotation centre (1, 1).
    const D3DXVECTOR2 unit(1.0f, 1.0f);
    const D3DXVECTOR2 origin(0.0f, 0.0f);
    m_pSprite->Begin(0);
    if (g_bAdditiveSprites)
    {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    D3DXMATRIX transform;
    // No scaling centre is given, so scaling is about the origin; position defaults to (0, 0).
    D3DXMatrixTransformation2D(&transform, nullptr, 0.0f, scale ? scale : &unit,
                               rotationCentre ? rotationCentre : &unit, rotation, position ? position : &origin);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, kWriteColourOnly);
    m_pSprite->SetTransform(&transform);
    if (texture)
        m_pSprite->Draw(texture, sourceRect, nullptr, nullptr, colour);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, kWriteAll);
    // The queued sprite is drawn here, with the states of this moment: the
    // additive factors are still set, and put back only after it.
    m_pSprite->Flush();
    // Puts back the usual source-alpha blending once the additive sprite has been drawn.
    if (g_bAdditiveSprites)
    {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    m_pSprite->End();
}

int AddOverlaySprite(const OverlaySpriteRequest& request)
{
    // While m_LoggingOn is clear, no slot is touched and -1 is returned.
    if (!g_Engine.m_LoggingOn)
        return -1;
    // A given slot is used as is, even if it is below 10 or already in use; its contents are
    // replaced.
    int slot = request.slot == -1 ? FindFreeSlot() : request.slot;
    if (slot < 0 || slot >= kOverlaySpriteSlots)
    {
        g_Console.Printf("WARNING: Sprite overflow!");
        return -1;
    }
    ScreenSpriteSlot& sprite = g_Engine.m_ScreenSprites[slot];
    // Resetting the slot first means no field of its previous sprite remains.
    sprite = ScreenSpriteSlot{};
    for (int i = 0; i < 3; ++i)
        sprite.image[i] = request.image[i];
    sprite.frameCount = request.frameCount;
    sprite.requestedSlot = request.slot;
    sprite.frameTimeMs = request.frameTimeMs;
    sprite.frameStartMs = NowMs();
    sprite.loop = request.loop;
    sprite.x = request.x;
    sprite.y = request.y;
    sprite.width = request.width;
    sprite.height = request.height;
    sprite.u = request.u;
    sprite.v = request.v;
    sprite.red = request.red;
    sprite.green = request.green;
    sprite.blue = request.blue;
    sprite.alpha = request.alpha;
    sprite.mode = request.mode;
    sprite.used = true;
    return slot;
}

void UpdateOverlaySprites()
{
    int32_t now = NowMs();
    for (int slot = kFirstFreeOverlaySlot; slot < kOverlaySpriteSlots; ++slot)
    {
        ScreenSpriteSlot& sprite = g_Engine.m_ScreenSprites[slot];
        if (!sprite.used)
            continue;
        // Increased once for each live slot on every update; it is not reset here.
        ++g_ActiveOverlaySprites;
        if (sprite.mode == kOverlayFadeDown)
        {
            sprite.alpha -= kFadeStep;
            // A fading sprite also drifts down by 0 to 4 pixels on each update.
            sprite.y += static_cast<float>(sys::rand() % 5);
            if (sprite.alpha <= 0.0f)
                sprite.used = false;
        }
        // Runs even for a slot the fade has just freed.
        AdvanceFrame(sprite, now);
    }
}

void ClearOverlaySprites(int first, int count)
{
    // The range is clipped to the slot array and negative slots are skipped: first -2, count 5
    // clears slots 0 to 2.
    for (int slot = first; slot < first + count && slot < kOverlaySpriteSlots; ++slot)
        if (slot >= 0)
            g_Engine.m_ScreenSprites[slot].used = false;
}

void PushTransformHistory(const D3DXMATRIX& matrix)
{
    // Each push moves every entry one place older, and the oldest entry is dropped.
    for (int i = kTransformHistory - 1; i > 0; --i)
        g_TransformHistory[i] = g_TransformHistory[i - 1];
    g_TransformHistory[0].matrix = matrix;
    g_TransformHistory[0].timeMs = GetTimerTime();
}

void ResetTransformHistory()
{
    // Only the newest entry becomes identity; older entries keep their values.
    D3DXMatrixIdentity(&g_TransformHistory[0].matrix);
    g_TransformHistory[0].timeMs = 0.0;
}

D3DCOLOR ColourFromFloats(float red, float green, float blue, float alpha)
{
    auto channel = [](float value) {
        if (value >= 1.0f)
            return 255;
        if (value <= 0.0f)
            return 0;
        // Rounds to the nearest step: 0.5 gives 128.
        return static_cast<int>(value * 255.0f + 0.5f);
    };
    return D3DCOLOR_ARGB(channel(alpha), channel(red), channel(green), channel(blue));
}
