#include "world/LineLists.h"

namespace
{
    void WriteLine(LineVertex* vertices, int32_t at, const D3DXVECTOR3& from, const D3DXVECTOR3& to,
                   D3DCOLOR colour)
    {
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        vertices[at].m_vPosition = from;
        vertices[at].m_vNormal = up;
        vertices[at].m_Colour = colour;
        vertices[at + 1].m_vPosition = to;
        vertices[at + 1].m_vNormal = up;
        vertices[at + 1].m_Colour = colour;
    }
}

void AddLineToList(int32_t* count, LineVertex* vertices, D3DXVECTOR3 from, D3DXVECTOR3 to,
                   D3DCOLOR colour, int32_t capacity)
{
    if (*count + 4 >= capacity)
        return;
    WriteLine(vertices, *count, from, to, colour);
    *count += 2;
}

void AddCrossToLineList(int32_t* count, LineVertex* vertices, D3DXVECTOR3 centre, float halfSize,
                        D3DCOLOR colour, int32_t capacity)
{
    if (*count + 6 >= capacity)
        return;
    const float x = centre.x, y = centre.y, z = centre.z, s = halfSize;
    WriteLine(vertices, *count, D3DXVECTOR3(x - s, y, z), D3DXVECTOR3(x + s, y, z), colour);
    WriteLine(vertices, *count + 2, D3DXVECTOR3(x, y, z - s), D3DXVECTOR3(x, y, z + s), colour);
    WriteLine(vertices, *count + 4, D3DXVECTOR3(x, y - s, z), D3DXVECTOR3(x, y + s, z), colour);
    *count += 6;
}
