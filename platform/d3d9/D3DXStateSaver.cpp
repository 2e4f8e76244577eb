#include "platform/d3d9/D3DXStateSaver.h"

namespace
{
    // Overwrites the entry's value in place with the device's current one; slot is passed only for
    // stage and sampler states.
    void GetSetting(IDirect3DDevice9* device, D3DXStateSetting* setting)
    {
        switch (setting->kind)
        {
        case D3DXStateSetting::kRender:
            device->GetRenderState(setting->state, &setting->value);
            break;
        case D3DXStateSetting::kStage:
            device->GetTextureStageState(setting->slot, setting->state, &setting->value);
            break;
        case D3DXStateSetting::kSampler:
            device->GetSamplerState(setting->slot, setting->state, &setting->value);
            break;
        }
    }

    void SetSetting(IDirect3DDevice9* device, const D3DXStateSetting& setting)
    {
        switch (setting.kind)
        {
        case D3DXStateSetting::kRender:
            device->SetRenderState(setting.state, setting.value);
            break;
        case D3DXStateSetting::kStage:
            device->SetTextureStageState(setting.slot, setting.state, setting.value);
            break;
        case D3DXStateSetting::kSampler:
            device->SetSamplerState(setting.slot, setting.state, setting.value);
            break;
        }
    }
}

void CD3DXStateSaver::Save(IDirect3DDevice9* device, const D3DXStateSetting* settings, size_t count)
{
    // Lets go of a declaration and texture still held from an earlier Save that was neither
    // restored nor forgotten.
    Forget();
    m_Values.assign(settings, settings + count);
    for (D3DXStateSetting& setting : m_Values)
        GetSetting(device, &setting);
    device->GetFVF(&m_FVF);
    device->GetVertexDeclaration(&m_pDeclaration);
    device->GetTexture(0, &m_pTexture);
    m_Saved = true;
}

void CD3DXStateSaver::Apply(IDirect3DDevice9* device, const D3DXStateSetting* settings, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        SetSetting(device, settings[i]);
}

void CD3DXStateSaver::Restore(IDirect3DDevice9* device)
{
    if (!m_Saved)
        return;
    for (const D3DXStateSetting& setting : m_Values)
        SetSetting(device, setting);
    // An FVF brings its own declaration; only a declaration set by itself is put back as one.
    if (m_FVF != 0)
        device->SetFVF(m_FVF);
    else
        device->SetVertexDeclaration(m_pDeclaration);
    // The stage 0 texture is written back even when it was null at Save, which unbinds whatever
    // texture the helper set.
    device->SetTexture(0, m_pTexture);
    // Clears m_Saved, so a second Restore without a new Save does nothing.
    Forget();
}

void CD3DXStateSaver::Forget()
{
    if (m_pDeclaration)
        m_pDeclaration->Release();
    if (m_pTexture)
        m_pTexture->Release();
    m_pDeclaration = nullptr;
    m_pTexture = nullptr;
    m_Values.clear();
    m_Saved = false;
}
