/*
 * Sets the sky effect's parameters and draws the sky's render groups from g_SkyDomeInputs.
 * InitSkyRecord fills a SkyRecord, the lost and reset calls are forwarded to its effect, and
 * DestroySkyRecord tears it down. Each entry point returns early for a null record, and those that
 * use the effect also need a device and an effect. RenderSky draws the dome, and the background
 * while an entity is controlled, then rebinds the vertex state it found.
 */
#include "render/SkyDome.h"

#include "engine/Console.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "engine/Package.h"
#include "engine/RenderGroup.h"

#include <algorithm>

SkyRecord     g_SkyRecords[kSkyRecordCount];
SkyDomeInputs g_SkyDomeInputs;

namespace
{
    const int32_t kNightEnvironment = 5;

    float LargestWeatherFactor(const SkyDomeInputs& in)
    {
        return std::max(in.rain, std::max(in.puddles, in.snow));
    }

    void DrawGroup(IDirect3DDevice9* device, ID3DXEffect* effect, const SkyDomeGroup& group)
    {
        // Groups without a buffer or without a whole triangle are skipped. The draw takes
        // vertexCount / 3 triangles, so 10 vertices draw 3 and the tenth is ignored.
        if (!group.vertices || group.vertexCount < 3)
            return;
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        for (uint32_t pass = 0; pass < passes; ++pass)
        {
            effect->BeginPass(pass);
            // The FVF is saved and put back within each pass, so later draws get theirs again.
            uint32_t previousFVF = 0;
            device->GetFVF(&previousFVF);
            device->SetFVF(kRenderGroupFVF);
            device->SetStreamSource(0, group.vertices, 0, kRenderGroupVertexStride);
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<uint32_t>(group.vertexCount / 3));
            device->SetFVF(previousFVF);
            effect->EndPass();
        }
        effect->End();
    }
}

const char* ChooseSkyTechnique(int32_t environment, bool dynamicSky)
{
    // Night is checked first, so the dynamic-sky flag only chooses between the two day techniques.
    if (environment == kNightEnvironment)
        return "NightSkydome";
    return dynamicSky ? "DaySkydomeDynamic" : "DaySkydome";
}

void InitSkyRecord(SkyRecord* record, IDirect3DCubeTexture9* cube, IDirect3DDevice9* device)
{
    if (!record)
        return;
    // The cube and device are kept even when the effect fails to load. The record then reads as
    // initialised and draws nothing, but destroy still releases the cube.
    record->m_pCubeTexture = cube;
    record->m_pDevice = device;
    g_Engine.m_Package.LoadEffect("data\\shaders\\skybox.shader", &record->m_pEffect);
    if (!record->m_pEffect)
        g_Console.Printf("InitSkyRecord() - ERROR! No sky effect, the sky is not drawn");
}

void ResetSkyRecord(SkyRecord* record)
{
    if (record && record->m_pDevice && record->m_pEffect)
        record->m_pEffect->OnResetDevice();
}

void LoseSkyRecord(SkyRecord* record)
{
    if (record && record->m_pDevice && record->m_pEffect)
        record->m_pEffect->OnLostDevice();
}

void DestroySkyRecord(SkyRecord* record)
{
    if (!record)
        return;
    // Only the cube and the effect are owned and released. The record is then reset to its
    // defaults, so a second destroy finds nothing to release.
    if (record->m_pCubeTexture)
        record->m_pCubeTexture->Release();
    if (record->m_pEffect)
        record->m_pEffect->Release();
    *record = SkyRecord();
}

void SetSkyParameters(SkyRecord* record, const D3DXMATRIX& viewNoTranslationProjection)
{
    if (!record || !record->m_pDevice || !record->m_pEffect)
        return;
    ID3DXEffect* effect = record->m_pEffect;
    const SkyDomeInputs& in = g_SkyDomeInputs;
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &viewNoTranslationProjection);
    effect->SetMatrix("g_mInvWorldViewProjection", &inverse);
    effect->SetMatrix("g_mWorldViewProjection", &viewNoTranslationProjection);
    effect->SetVector("g_SkyColor", &in.skyColor);
    // Fog is scaled by 0.675, so the default (0.7, 0.75, 0.8) becomes about (0.47, 0.51, 0.54).
    D3DXVECTOR4 fog(in.fogColor.x * 0.675f, in.fogColor.y * 0.675f, in.fogColor.z * 0.675f, 1.0f);
    effect->SetVector("g_FogColor", &fog);
    effect->SetVector("g_CloudColor", &in.cloudColor);
    // The effect gets the direction opposite the stored sun position, normalised and passed as
    // three floats. The default (0, -125, 0) gives (0, 1, 0).
    D3DXVECTOR3 sun(-in.sunPosition.x, -in.sunPosition.y, -in.sunPosition.z);
    D3DXVec3Normalize(&sun, &sun);
    effect->SetValue("g_SunVector", &sun, 12);
}

void RenderSky(SkyRecord* record, const D3DXMATRIX& viewProjection)
{
    if (!record || !record->m_pDevice || !record->m_pEffect)
        return;
    IDirect3DDevice9* device = record->m_pDevice;
    ID3DXEffect* effect = record->m_pEffect;
    const SkyDomeInputs& in = g_SkyDomeInputs;
    IDirect3DVertexDeclaration9* savedDecl = nullptr;
    IDirect3DVertexBuffer9* savedStream = nullptr;
    uint32_t savedOffset = 0, savedStride = 0;
    // These Get calls add references, which are released after the state is bound again at the
    // end.
    device->GetVertexDeclaration(&savedDecl);
    device->GetStreamSource(0, &savedStream, &savedOffset, &savedStride);

    D3DXMATRIX inverseView;
    D3DXMatrixInverse(&inverseView, nullptr, &g_matView);
    // The translation row of the inverse view is the camera's world position.
    D3DXVECTOR3 camera(inverseView.m[3][0], inverseView.m[3][1], inverseView.m[3][2]);
    effect->SetMatrix("g_mWorldViewProjection", &viewProjection);
    effect->SetMatrix("g_mShadowWorldViewProjection", &in.shadowLightMatrix);
    effect->SetMatrix("g_mInverseViewMatrix", &inverseView);
    effect->SetFloat("g_DaySkyFade", in.daySkyFade);
    effect->SetValue("g_CameraPosition", &camera, 12);
    effect->SetFloat("g_Time", static_cast<float>(GetTimerTime() * 0.000025));
    effect->SetFloat("g_WeatherOffset", in.weatherOffset * 0.01f);
    effect->SetVector("g_DynamicSkyColor", &in.dynamicSkyColor);
    effect->SetFloat("g_LightningBlendValue", in.lightningBlend);
    effect->SetFloat("g_LightningRotationValue", in.lightningRotation);
    effect->SetFloat("g_SkyFogRainBlendValue", LargestWeatherFactor(in));

    // Stream 0 and the indices are unbound before DrawGroup binds each group's buffer.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    effect->SetTexture("g_CloudScrollingTexture", in.cloudScrolling.texture);
    effect->SetTexture("g_CloudPuffTexture", in.dome.texture);
    effect->SetTexture("g_RainScrollingTexture", in.rainScrolling.texture);
    effect->SetTechnique(ChooseSkyTechnique(in.environment, in.dynamicSky));
    DrawGroup(device, effect, in.dome);
    if (in.controlledEntity)
    {
        effect->SetTexture("g_CloudPuffTexture", in.background.texture);
        // The background's blend runs from 0.5 to 1 as the largest weather factor goes from 0 to
        // 1; rain 0.4 gives 0.7.
        effect->SetFloat("g_FogRainBlendValue", LargestWeatherFactor(in) * 0.5f + 0.5f);
        effect->SetTechnique("BackgroundTexture");
        DrawGroup(device, effect, in.background);
    }

    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // DrawGroup's SetFVF replaces the bound vertex declaration, so the saved declaration is bound
    // again here.
    device->SetVertexDeclaration(savedDecl);
    device->SetStreamSource(0, savedStream, savedOffset, savedStride);
    if (savedDecl)
        savedDecl->Release();
    if (savedStream)
        savedStream->Release();
}
