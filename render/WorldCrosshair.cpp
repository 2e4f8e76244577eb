/*
 * Draws a square crosshair at the picked world point. RenderWorldCrosshair first checks the
 * frame's flags through ShouldDrawCrosshair and the sprite effect through SpriteEffectReady. It
 * then sizes the square by its distance to the eye with ComputeCrosshairSize, builds six
 * eye-facing vertices on the stack with BuildCrosshairSquare, and draws them as two triangles.
 * Only the missing-effect flag lasts from one frame to the next.
 */
#include "render/WorldCrosshair.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/GameEngine.h"
#include "render/Camera.h"
#include "render/HDRFrameHooks.h"

#include <algorithm>

HDRSpriteEffect g_HDRSpriteEffect;

namespace
{
    const float kCrosshairBase = 10.0f;
    const float kNearDistance = 20.0f;
    const float kGrowth = 0.01f;
    const float kSmallest = 0.5f;

    // Says once that the sprite effect is missing, again only after it was
    // there in between.
    bool SpriteEffectReady(ID3DXEffect* effect)
    {
        // Set while the effect or its technique is missing, so the log line prints only on the
        // change from ready to missing.
        static bool s_Missing = false;
        bool ready = effect && effect->GetTechniqueByName("WorldCrosshair");
        if (!ready && !s_Missing)
            g_Console.Printf("Error! g_pRobotEffect == NULL in RenderWorldCrosshair()");
        s_Missing = !ready;
        return ready;
    }
}

float ComputeCrosshairSize(float distance, bool headset)
{
    // A point 120 units away gives (100 * 0.01) + 0.5 = 1.5, an edge of 15, or 30 with the
    // headset; anything within 20 units gets the floor edge of 5.
    float s = std::max(0.0f, (distance - kNearDistance) * kGrowth) + kSmallest;
    if (headset)
        s *= 2.0f;
    return kCrosshairBase * s;
}

bool ShouldDrawCrosshair(bool aiming, bool firstPerson, bool zoomed, bool roundOver, float noGui)
{
    // A noGui of 2 or more hides the crosshair, as do zoom and a finished round, even while
    // aiming.
    return (aiming || firstPerson) && !zoomed && !roundOver && noGui < 2.0f;
}

void BuildCrosshairSquare(const D3DXVECTOR3& centre, const D3DXVECTOR3& eye, float size, SpriteVertex out[6])
{
    D3DXVECTOR3 toEye = eye - centre;
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 right;
    D3DXVec3Cross(&right, &up, &toEye);
    // A vertical toEye is parallel to up, so the cross product is zero and the x axis is taken as
    // the side.
    if (D3DXVec3Length(&right) < 1e-6f)
        right = D3DXVECTOR3(1.0f, 0.0f, 0.0f);   // looking straight down or up
    D3DXVec3Normalize(&right, &right);
    D3DXVECTOR3 square;
    // Perpendicular to both toEye and right, so the square lies facing the eye.
    D3DXVec3Cross(&square, &toEye, &right);
    D3DXVec3Normalize(&square, &square);
    const float half = size * 0.5f;
    const D3DXVECTOR3 corners[4] = { centre - right * half + square * half, centre + right * half + square * half,
                                     centre + right * half - square * half, centre - right * half - square * half };
    const D3DXVECTOR2 uvs[4] = { D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(1.0f, 0.0f), D3DXVECTOR2(1.0f, 1.0f),
                                 D3DXVECTOR2(0.0f, 1.0f) };
    // Triangles 0,1,2 and 0,2,3 cover the square; corner 0 carries uv (0,0) and corner 2 carries
    // (1,1).
    const int order[6] = { 0, 1, 2, 0, 2, 3 };
    for (int i = 0; i < 6; ++i)
    {
        SpriteVertex& v = out[i];
        v.position = corners[order[i]];
        v.uv0 = uvs[order[i]];
        v.normal = D3DXVECTOR3(1.0f, 1.0f, 0.0f);
        v.tangent = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        v.uv1 = uvs[order[i]];
    }
}

void RenderWorldCrosshair()
{
    const HDRFrameInputs& in = g_HDRFrameInputs;
    IDirect3DDevice9* device = g_pD3DDevice;
    if (!device || !ShouldDrawCrosshair(in.aiming, g_bFirstPersonCamera != 0, in.zoomed, in.roundOver, gv_no_gui))
        return;
    ID3DXEffect* effect = g_HDRSpriteEffect.effect;
    if (!SpriteEffectReady(effect) || !in.crosshairTexture)
        return;
    // The eye is the negated engine view position.
    const D3DXVECTOR3 eye = -g_Engine.m_vViewPosition;
    D3DXVECTOR3 toPoint = in.pickedPoint - eye;
    float size = ComputeCrosshairSize(D3DXVec3Length(&toPoint), gv_use_oculus_vr >= 1.0f);
    SpriteVertex vertices[6];
    BuildCrosshairSquare(in.pickedPoint, eye, size, vertices);

    // The square's corners are already in the world: only the view and
    // projection place it (the entity passes leave their last entity's here).
    const D3DXMATRIX viewProjection = g_matView * g_matProjection;
    effect->SetMatrix("worldViewProjectionMatrix", &viewProjection);
    device->SetVertexDeclaration(g_HDRSpriteEffect.declaration);
    effect->SetTexture("colorMapTexture", in.crosshairTexture);
    effect->SetTechnique("WorldCrosshair");
    uint32_t passes = 0;
    // Only pass 0 is drawn, whatever pass count the technique reports.
    effect->Begin(&passes, 0);
    if (passes > 0)
    {
        effect->BeginPass(0);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, sizeof(SpriteVertex));
        effect->EndPass();
    }
    effect->End();
}
