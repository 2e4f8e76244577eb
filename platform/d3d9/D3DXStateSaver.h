// platform/d3d9/D3DXStateSaver.h
//
// The device states a D3DX helper (sprite, line) changes for its drawing, and
// their values before, so the helper can put the device back as it found it.
// A helper lists its settings as a table; Save reads the current values of
// those states together with the FVF, the vertex declaration and the texture
// of stage 0; Apply sets the table; Restore writes the saved values back and
// lets go of the saved objects.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <vector>

struct D3DXStateSetting
{
    enum Kind { kRender, kStage, kSampler };
    Kind     kind;
    uint32_t slot;       // the stage or sampler; 0 for render states
    uint32_t state;
    uint32_t value;
};

class CD3DXStateSaver
{
public:
    CD3DXStateSaver() = default;
    ~CD3DXStateSaver() { Forget(); }
    CD3DXStateSaver(const CD3DXStateSaver&) = delete;
    CD3DXStateSaver& operator=(const CD3DXStateSaver&) = delete;

    void Save(IDirect3DDevice9* device, const D3DXStateSetting* settings, size_t count);
    void Restore(IDirect3DDevice9* device);
    void Forget();                        // drops what was saved without restoring
    bool IsSaved() const { return m_Saved; }

    static void Apply(IDirect3DDevice9* device, const D3DXStateSetting* settings, size_t count);

private:
    std::vector<D3DXStateSetting> m_Values;   // the settings with the values found at Save
    uint32_t                      m_FVF = 0;
    IDirect3DVertexDeclaration9*  m_pDeclaration = nullptr;
    IDirect3DBaseTexture9*        m_pTexture = nullptr;
    bool                          m_Saved = false;
};
