// tests/platform/d3d9/RecordingSprite.h
//
// A sprite batch for tests of the code that draws through one: it draws
// nothing and writes each call into a graphics journal (the recording
// device's, so that its calls and the device's own stand in one order), and
// keeps every queued sprite with the transform it was queued under.
//
// Journal entries: "Sprite.Begin" (flags), "Sprite.SetTransform",
// "Sprite.Draw" (texture, colour), "Sprite.Flush", "Sprite.End".
//
// The test owns the object; put it where the code under test looks for its
// sprite (for example the engine's m_pSprite) and take it away after.
#pragma once

#include "platform/d3d9/D3DXSprite.h"
#include "platform/d3d9/GraphicsJournal.h"

#include <vector>

class CRecordingSprite : public ID3DXSprite
{
public:
    struct QueuedSprite
    {
        D3DXMATRIX         transform;
        IDirect3DTexture9* texture;
        bool               hasSourceRect;
        RECT               sourceRect;
        D3DCOLOR           colour;
    };

    explicit CRecordingSprite(CGraphicsJournal* journal) : m_pJournal(journal) {}

    uint32_t AddRef() override { return ++m_Refs; }
    uint32_t Release() override { return m_Refs > 1 ? --m_Refs : 1; }   // the test owns it
    HRESULT  GetDevice(IDirect3DDevice9** device) override
    {
        if (device)
            *device = nullptr;
        return D3DERR_INVALIDCALL;
    }
    HRESULT GetTransform(D3DXMATRIX* transform) override
    {
        if (transform)
            *transform = m_Transform;
        return S_OK;
    }
    HRESULT SetTransform(const D3DXMATRIX* transform) override
    {
        m_Transform = transform ? *transform : D3DXMATRIX();
        Note("Sprite.SetTransform", {});
        return S_OK;
    }
    HRESULT Begin(uint32_t flags) override
    {
        ++m_Depth;
        Note("Sprite.Begin", { flags });
        return S_OK;
    }
    HRESULT Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3*, const D3DXVECTOR3*,
                 D3DCOLOR colour) override
    {
        m_Sprites.push_back({ m_Transform, texture, sourceRect != nullptr, sourceRect ? *sourceRect : RECT{}, colour });
        Note("Sprite.Draw", { JournalObject(texture), colour });
        return S_OK;
    }
    HRESULT Flush() override
    {
        Note("Sprite.Flush", {});
        return S_OK;
    }
    HRESULT End() override
    {
        --m_Depth;
        Note("Sprite.End", {});
        return S_OK;
    }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    const std::vector<QueuedSprite>& Sprites() const { return m_Sprites; }
    void                             ClearSprites() { m_Sprites.clear(); }
    int                              Depth() const { return m_Depth; }   // Begins not yet ended

private:
    void Note(const char* name, std::initializer_list<int64_t> args)
    {
        if (m_pJournal)
            m_pJournal->Record(name, args);
    }

    CGraphicsJournal*         m_pJournal;
    D3DXMATRIX                m_Transform;
    std::vector<QueuedSprite> m_Sprites;
    uint32_t                  m_Refs = 1;
    int                       m_Depth = 0;
};
