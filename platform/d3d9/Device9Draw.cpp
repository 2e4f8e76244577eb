// Draw calls of CDevice9: each is checked against the bound declaration,
// streams and index buffer (nothing reads past a buffer) and handed to the
// renderer.
#include "platform/d3d9/Device9.h"
#include "platform/system/Log.h"

#include <algorithm>

namespace
{
    // Turns a primitive count into the number of vertices, or indices for indexed draws, that the
    // draw reads. For example 4 triangle-strip primitives read 4 + 2 = 6 vertices, and 4 list
    // triangles read 12. Any other type gives 0, which CheckDraw rejects.
    uint32_t VerticesFor(D3DPRIMITIVETYPE type, uint32_t count)
    {
        switch (type)
        {
        case D3DPT_POINTLIST:     return count;
        case D3DPT_LINELIST:      return count * 2;
        case D3DPT_LINESTRIP:     return count + 1;
        case D3DPT_TRIANGLELIST:  return count * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:   return count + 2;
        default:                  return 0;
        }
    }

    // Gives the byte size of a declaration element type by indexing the table. A type past the end
    // of the table yields 0, so that element adds nothing to the bound checks.
    uint32_t ElementSize(uint8_t type)
    {
        static const uint8_t kSizes[] = { 4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 8, 8, 8, 8, 4, 8 };
        return type < sizeof kSizes ? kSizes[type] : 0;
    }
}

// With D3DSTREAMSOURCE_INDEXEDDATA set on stream 0, the low 30 bits of its frequency are the
// instance count: INDEXEDDATA | 5 draws 5 instances. A stored count of 0 returns 0. Without the
// flag there is one instance.
uint32_t CDevice9::InstanceCount() const
{
    uint32_t frequency = m_State.streams[0].frequency;
    if (frequency & D3DSTREAMSOURCE_INDEXEDDATA)
        return frequency & 0x3FFFFFFFu;
    return 1;
}

// Shared front check for all four draws. It resets the call, fills its type and counts, and fails
// when the type yields no vertices or no declaration is bound. Drawing outside BeginScene/EndScene
// is only logged and still succeeds.
HRESULT CDevice9::CheckDraw(const char* name, D3DPRIMITIVETYPE type, uint32_t primitiveCount, DrawCall* call)
{
    *call = DrawCall{};
    call->type = type;
    call->primitiveCount = primitiveCount;
    call->vertexCount = VerticesFor(type, primitiveCount);
    call->instances = 1;
    if (call->vertexCount == 0 || !m_State.declaration)
    {
        sys::LogError("Direct3D9::[%s without %s]", name, m_State.declaration ? "primitives" : "a vertex declaration");
        return D3DERR_INVALIDCALL;
    }
    if (!m_InScene)
        sys::LogError("Direct3D9::[%s outside a scene]", name);
    return S_OK;
}

HRESULT CDevice9::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, uint32_t startVertex, uint32_t primitiveCount)
{
    CheckThread();
    // The journal entry is written before any check, so rejected draws are journaled too.
    Journal("DrawPrimitive", { primitiveType, startVertex, primitiveCount });
    DrawCall call;
    if (FAILED(CheckDraw("DrawPrimitive", primitiveType, primitiveCount, &call)))
        return D3DERR_INVALIDCALL;
    call.startVertex = startVertex;
    // For each element, the last byte read by the last vertex must lie inside its stream's buffer.
    // For example, stream offset 0, element offset 12, an 8-byte element, startVertex 0, 3
    // vertices and stride 24 give 12 + 8 + 2 * 24 = 68 bytes needed.
    for (const D3DVERTEXELEMENT9& e : m_State.declaration->m_Elements)
    {
        const StreamBinding& stream = m_State.streams[e.Stream];
        uint64_t last = static_cast<uint64_t>(stream.offset) + e.Offset + ElementSize(e.Type) +
                        static_cast<uint64_t>(startVertex + call.vertexCount - 1) * stream.stride;
        if (!stream.buffer || last > stream.buffer->m_Store.m_Bytes.size())
        {
            sys::LogError("Direct3D9::[DrawPrimitive reads past stream %u]", e.Stream);
            return D3DERR_INVALIDCALL;
        }
    }
    // A lost device still validates and returns S_OK but renders nothing.
    if (!m_Lost)
        m_pRenderer->Draw(m_State, call);
    return S_OK;
}

HRESULT CDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, int32_t baseVertexIndex,
                                       uint32_t minVertexIndex, uint32_t numVertices, uint32_t startIndex,
                                       uint32_t primCount)
{
    CheckThread();
    Journal("DrawIndexedPrimitive", { primitiveType, baseVertexIndex, minVertexIndex, numVertices, startIndex,
                                      primCount });
    DrawCall call;
    if (FAILED(CheckDraw("DrawIndexedPrimitive", primitiveType, primCount, &call)))
        return D3DERR_INVALIDCALL;
    call.indexed = true;
    call.baseVertex = baseVertexIndex;
    call.startIndex = startIndex;
    call.instances = InstanceCount();
    CIndexBuffer9* indices = m_State.indices;
    // A 32-bit index format reads 4 bytes per index; anything else is taken as 16-bit. Starting at
    // index 6 with 2 list triangles reads 6 indices, so 16-bit indices need (6 + 6) * 2 = 24
    // bytes.
    uint32_t indexSize = indices && indices->m_Format == D3DFMT_INDEX32 ? 4 : 2;
    if (!indices || (static_cast<uint64_t>(startIndex) + call.vertexCount) * indexSize > indices->m_Store.m_Bytes.size())
    {
        sys::LogError("Direct3D9::[DrawIndexedPrimitive reads past the index buffer]");
        return D3DERR_INVALIDCALL;
    }
    uint64_t vertices = 0;
    // The stream capacity found first is the limit that each index, moved by the base vertex, is
    // then tested against.
    if (FAILED(CheckIndexedStreams(call.instances, &vertices)) ||
        FAILED(CheckIndexValues(indices, startIndex, call.vertexCount, baseVertexIndex, vertices)))
        return D3DERR_INVALIDCALL;
    if (!m_Lost)
        m_pRenderer->Draw(m_State, call);
    return S_OK;
}

// How many vertices the bound per-vertex streams hold for the declaration;
// per-instance streams must hold a row for every instance drawn.
HRESULT CDevice9::CheckIndexedStreams(uint32_t instances, uint64_t* vertices) const
{
    uint64_t capacity = UINT64_MAX;
    for (const D3DVERTEXELEMENT9& e : m_State.declaration->m_Elements)
    {
        const StreamBinding& stream = m_State.streams[e.Stream];
        if (!stream.buffer)
        {
            sys::LogError("Direct3D9::[DrawIndexedPrimitive without stream %u]", e.Stream);
            return D3DERR_INVALIDCALL;
        }
        uint64_t bytes = stream.buffer->m_Store.m_Bytes.size();
        uint64_t first = static_cast<uint64_t>(stream.offset) + e.Offset + ElementSize(e.Type);
        // Counts the rows in which the element fits whole. With 100 bytes, the element ending at
        // byte 20 and stride 16, that is (100 - 20) / 16 + 1 = 6 rows. A stride of 0 repeats one
        // row, so it never limits. Ending past the buffer gives 0.
        uint64_t rows = first > bytes ? 0 : (stream.stride ? (bytes - first) / stream.stride + 1 : UINT64_MAX);
        if (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA)
        {
            // A per-instance stream advances one row every divisor instances, rounded up. 10
            // instances with divisor 3 need 4 rows. A divisor of 0 counts as 1.
            uint64_t divisor = std::max<uint64_t>(1, stream.frequency & 0x3FFFFFFFu);
            if (rows < (instances + divisor - 1) / divisor)
            {
                sys::LogError("Direct3D9::[DrawIndexedPrimitive reads past instance stream %u]", e.Stream);
                return D3DERR_INVALIDCALL;
            }
            continue;
        }
        // The smallest per-vertex stream bounds the draw. With only instance streams, the capacity
        // stays at UINT64_MAX.
        capacity = std::min(capacity, rows);
    }
    *vertices = capacity;
    return S_OK;
}

// Every index the draw reads, moved by the base vertex, must name a vertex the
// streams hold. The buffer's whole range answers most draws at once; only a
// buffer whose range reaches past the streams is read index by index.
HRESULT CDevice9::CheckIndexValues(CIndexBuffer9* indices, uint32_t startIndex, uint32_t count, int32_t baseVertex,
                                   uint64_t vertices) const
{
    // The sum is signed and 64-bit, so a negative base is allowed. With base -4, index 3 gives -1
    // and fails.
    auto fits = [&](uint32_t index) {
        int64_t vertex = static_cast<int64_t>(baseVertex) + index;
        return vertex >= 0 && static_cast<uint64_t>(vertex) < vertices;
    };
    uint32_t smallest = 0, largest = 0;
    indices->IndexRange(&smallest, &largest);
    // If the buffer's smallest and largest indices both fit, every index in any range of it fits,
    // so no index is read.
    if (fits(smallest) && fits(largest))
        return S_OK;
    for (uint32_t i = startIndex; i < startIndex + count; ++i)
    {
        uint32_t index = indices->IndexAt(i);
        if (!fits(index))
        {
            sys::LogError("Direct3D9::[DrawIndexedPrimitive index %u with base %d past %llu vertices]", index,
                          baseVertex, static_cast<unsigned long long>(std::min<uint64_t>(vertices, UINT32_MAX)));
            return D3DERR_INVALIDCALL;
        }
    }
    return S_OK;
}

HRESULT CDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, uint32_t primitiveCount,
                                  const void* pVertexStreamZeroData, uint32_t vertexStreamZeroStride)
{
    CheckThread();
    Journal("DrawPrimitiveUP", { primitiveType, primitiveCount, vertexStreamZeroStride });
    DrawCall call;
    // The null-data and zero-stride checks come first and short-circuit, so CheckDraw does not run
    // or log for them.
    if (!pVertexStreamZeroData || vertexStreamZeroStride == 0 ||
        FAILED(CheckDraw("DrawPrimitiveUP", primitiveType, primitiveCount, &call)))
        return D3DERR_INVALIDCALL;
    call.userVertices = pVertexStreamZeroData;
    call.userStride = vertexStreamZeroStride;
    call.userVertexCount = call.vertexCount;
    if (!m_Lost)
        m_pRenderer->Draw(m_State, call);
    // As with the original API, stream 0 is unbound afterwards.
    Bind(m_State.streams[0].buffer, static_cast<CVertexBuffer9*>(nullptr));
    m_State.streams[0].offset = m_State.streams[0].stride = 0;
    return S_OK;
}

HRESULT CDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, uint32_t minVertexIndex,
                                         uint32_t numVertices, uint32_t primitiveCount, const void* pIndexData,
                                         D3DFORMAT indexDataFormat, const void* pVertexStreamZeroData,
                                         uint32_t vertexStreamZeroStride)
{
    CheckThread();
    Journal("DrawIndexedPrimitiveUP", { primitiveType, minVertexIndex, numVertices, primitiveCount, indexDataFormat,
                                        vertexStreamZeroStride });
    DrawCall call;
    if (!pVertexStreamZeroData || !pIndexData || vertexStreamZeroStride == 0 || numVertices == 0 ||
        (indexDataFormat != D3DFMT_INDEX16 && indexDataFormat != D3DFMT_INDEX32) ||
        FAILED(CheckDraw("DrawIndexedPrimitiveUP", primitiveType, primitiveCount, &call)))
        return D3DERR_INVALIDCALL;
    // Every index must name one of the vertices given, or the draw would read past them.
    uint32_t vertexEnd = minVertexIndex + numVertices;
    // Reads exactly the number of indices that the primitive count requires from the caller's
    // array. Each must be below minVertexIndex + numVertices: with min 0 and 4 vertices, index 4
    // is rejected.
    for (uint32_t i = 0; i < call.vertexCount; ++i)
    {
        uint32_t index = indexDataFormat == D3DFMT_INDEX16 ? static_cast<const uint16_t*>(pIndexData)[i]
                                                           : static_cast<const uint32_t*>(pIndexData)[i];
        if (index >= vertexEnd)
        {
            sys::LogError("Direct3D9::[DrawIndexedPrimitiveUP index %u past %u vertices]", index, vertexEnd);
            return D3DERR_INVALIDCALL;
        }
    }
    call.indexed = true;
    call.userVertices = pVertexStreamZeroData;
    call.userStride = vertexStreamZeroStride;
    // The renderer is told about vertices 0 through vertexEnd - 1, not only from minVertexIndex,
    // because the indices address the array from its start.
    call.userVertexCount = vertexEnd;
    call.userIndices = pIndexData;
    call.userIndexFormat = indexDataFormat;
    if (!m_Lost)
        m_pRenderer->Draw(m_State, call);
    Bind(m_State.streams[0].buffer, static_cast<CVertexBuffer9*>(nullptr));
    m_State.streams[0].offset = m_State.streams[0].stride = 0;
    // The index binding is also dropped after the draw, releasing its reference as for stream 0.
    Bind(m_State.indices, static_cast<CIndexBuffer9*>(nullptr));
    return S_OK;
}
