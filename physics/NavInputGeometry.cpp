// physics/NavInputGeometry.cpp
#include "engine/Console.h"
#include "engine/DataFile.h"
#include "physics/NavInputGeometry.h"

#include "physics/NavBuildContext.h"
#include "physics/NavChunkyTriMesh.h"
#include "platform/system/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Holds the arrays that LoadFromMemory takes over; after that call its pointers are null.
NavInputBuffers g_NavInputBuffers = {};

namespace
{
    // The whole file, or false when it is refused, cannot be opened or read.
    bool ReadWholeFile(const char* path, std::string* text)
    {
        std::vector<uint8_t> bytes;
        // Any result other than DATA_FILE_OK, including a file larger than kMaxDataFileBytes,
        // counts as failure.
        if (ReadDataFile(path, kMaxDataFileBytes, &bytes) != DATA_FILE_OK)
            return false;
        text->append(bytes.begin(), bytes.end());
        return true;
    }

    // One line of either file: leading blanks skipped, carriage returns (and,
    // for the mesh, backslashes) dropped, at most kNavMaxLineLength
    // characters. Returns the position after the line.
    size_t ReadLine(const std::string& text, size_t position, char* line, bool dropBackslashes)
    {
        int length = 0;
        bool leading = true;
        while (position < text.size())
        {
            const char c = text[position++];
            if (c == '\n')
                break;
            if (c == '\r' || (dropBackslashes && c == '\\'))
                continue;
            if (leading && (c == ' ' || c == '\t'))
                continue;
            leading = false;
            line[length++] = c;
            // Reaching the cap ends the line early, and the rest of that text line is read as the
            // next line.
            if (length >= kNavMaxLineLength)
                break;
        }
        // Callers' buffers need kNavMaxLineLength + 1 characters to hold this terminator.
        line[length] = '\0';
        return position;
    }

    template <typename T>
    bool GrowArray(T** array, int* capacity, int needed)
    {
        if (needed <= *capacity)
            return true;
        // Capacity counts elements and doubles from 8: needing 3 from 0 gives 8, and needing 20
        // from 8 gives 32.
        int grown = *capacity > 0 ? *capacity : 8;
        while (grown < needed)
            grown *= 2;
        T* larger = static_cast<T*>(std::realloc(*array, static_cast<size_t>(grown) * sizeof(T)));
        // On failure the old array and capacity are left as they were, so the caller still holds
        // valid data.
        if (larger == nullptr)
            return false;
        *array = larger;
        *capacity = grown;
        return true;
    }

    void TriangleNormal(const float* a, const float* b, const float* c, float* normal)
    {
        const float e0[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
        const float e1[3] = { c[0] - a[0], c[1] - a[1], c[2] - a[2] };
        // This is the cross product of the two edges from a, so its direction follows the winding
        // a, b, c.
        normal[0] = e0[1] * e1[2] - e0[2] * e1[1];
        normal[1] = e0[2] * e1[0] - e0[0] * e1[2];
        normal[2] = e0[0] * e1[1] - e0[1] * e1[0];
        const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        // A degenerate triangle gives a zero vector, which is left as it is rather than divided by
        // zero.
        if (length > 0.0f)
        {
            normal[0] /= length;
            normal[1] /= length;
            normal[2] /= length;
        }
    }

    // One-sided: the segment must enter from the side the winding faces.
    bool IntersectSegmentTriangle(const float* sp, const float* sq, const float* a, const float* b,
                                  const float* c, float* t)
    {
        const float ab[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
        const float ac[3] = { c[0] - a[0], c[1] - a[1], c[2] - a[2] };
        const float qp[3] = { sp[0] - sq[0], sp[1] - sq[1], sp[2] - sq[2] };
        const float n[3] = { ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                             ab[0] * ac[1] - ab[1] * ac[0] };
        // d is the segment's component along the normal. A value of 0 or less means the segment
        // runs parallel to the plane or crosses from behind, so it cannot count.
        const float d = qp[0] * n[0] + qp[1] * n[1] + qp[2] * n[2];
        if (d <= 0.0f)
            return false;
        const float ap[3] = { sp[0] - a[0], sp[1] - a[1], sp[2] - a[2] };
        // tt lies between 0 and d only when the plane is crossed between sp and sq.
        const float tt = ap[0] * n[0] + ap[1] * n[1] + ap[2] * n[2];
        if (tt < 0.0f || tt > d)
            return false;
        const float e[3] = { qp[1] * ap[2] - qp[2] * ap[1], qp[2] * ap[0] - qp[0] * ap[2],
                             qp[0] * ap[1] - qp[1] * ap[0] };
        // v and w are barycentric weights scaled by d; the point is inside when both are
        // non-negative and their sum is at most d.
        const float v = ac[0] * e[0] + ac[1] * e[1] + ac[2] * e[2];
        if (v < 0.0f || v > d)
            return false;
        // On success t becomes tt / d, the fraction along sp to sq: tt 2 with d 8 gives 0.25.
        const float w = -(ab[0] * e[0] + ab[1] * e[1] + ab[2] * e[2]);
        if (w < 0.0f || v + w > d)
            return false;
        *t = tt / d;
        return true;
    }

    // Clips the segment to the box; false when it misses.
    bool ClipSegmentToBox(const float* sp, const float* sq, const float* boundsMin, const float* boundsMax,
                          float* tMin, float* tMax)
    {
        const float kEpsilon = 1e-6f;
        *tMin = 0.0f;
        *tMax = 1.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float d = sq[axis] - sp[axis];
            // A segment almost parallel to a slab can only pass if it already lies between that
            // axis's bounds.
            if (std::fabs(d) < kEpsilon)
            {
                if (sp[axis] < boundsMin[axis] || sp[axis] > boundsMax[axis])
                    return false;
                continue;
            }
            // These are the entry and exit fractions for this slab: with sp.x 0, sq.x 10 and
            // bounds 2 to 4, they are 0.2 and 0.4.
            float t1 = (boundsMin[axis] - sp[axis]) / d;
            float t2 = (boundsMax[axis] - sp[axis]) / d;
            if (t1 > t2)
                std::swap(t1, t2);
            *tMin = std::max(*tMin, t1);
            *tMax = std::min(*tMax, t2);
            // The intervals of all three axes must overlap; an empty overlap means the segment
            // misses the box.
            if (*tMin > *tMax)
                return false;
        }
        return true;
    }
}

CNavTriangleMesh::CNavTriangleMesh()
    : m_Name(),
      m_pVerts(nullptr),
      m_pTris(nullptr),
      m_pNormals(nullptr),
      m_VertCount(0),
      m_TriCount(0),
      m_VertCapacity(0),
      m_TriCapacity(0)
{
}

CNavTriangleMesh::~CNavTriangleMesh()
{
    std::free(m_pVerts);
    std::free(m_pTris);
    std::free(m_pNormals);
}

bool CNavTriangleMesh::AddVertex(float x, float y, float z)
{
    // Capacity is counted in floats, three per vertex, so the check asks for room for one more
    // vertex.
    if (!GrowArray(&m_pVerts, &m_VertCapacity, (m_VertCount + 1) * 3))
        return false;
    float* v = &m_pVerts[m_VertCount * 3];
    // Coordinates are stored already multiplied by m_Scale, so bounds and normals computed later
    // use the scaled values.
    v[0] = x * m_Scale;
    v[1] = y * m_Scale;
    v[2] = z * m_Scale;
    ++m_VertCount;
    return true;
}

bool CNavTriangleMesh::AddTriangle(int a, int b, int c)
{
    // Triangles use the same layout: three ints each, capacity counted in ints.
    if (!GrowArray(&m_pTris, &m_TriCapacity, (m_TriCount + 1) * 3))
        return false;
    int* t = &m_pTris[m_TriCount * 3];
    t[0] = a;
    t[1] = b;
    t[2] = c;
    ++m_TriCount;
    return true;
}

// One face line: up to 32 indices, each read up to its first '/'; the fan
// (i0, i(n-1), i(n)) with every index inside the vertices read so far.
bool CNavTriangleMesh::AddFace(const char* line)
{
    int indices[kNavMaxFaceVertices];
    int count = 0;
    const char* p = line + 1;
    while (*p != '\0' && count < kNavMaxFaceVertices)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            break;
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p)
            break;
        // Skips the rest of the token, so the texture and normal indices after a slash, as in
        // "3/1/2", are ignored.
        while (*end != '\0' && *end != ' ' && *end != '\t')
            ++end;
        p = end;
        // Positive indices count from 1, and negative ones count back from the last vertex read.
        // With 10 vertices, 3 becomes 2 and -1 becomes 9, while 0 or 11 become -1.
        const long index = value < 0 ? value + m_VertCount : value - 1;
        indices[count++] = index < 0 || index >= m_VertCount ? -1 : static_cast<int>(index);
    }
    // A face of n indices gives n - 2 triangles. A triangle with any -1 is dropped on its own, and
    // the rest of the fan is kept.
    for (int i = 2; i < count; ++i)
    {
        const int a = indices[0];
        const int b = indices[i - 1];
        const int c = indices[i];
        if (a < 0 || b < 0 || c < 0)
            continue;
        if (!AddTriangle(a, b, c))
            return false;
    }
    return true;
}

bool CNavTriangleMesh::Load(const char* path)
{
    std::string text;
    if (!ReadWholeFile(path, &text))
        return false;
    char line[kNavMaxLineLength + 1];
    size_t position = 0;
    while (position < text.size())
    {
        position = ReadLine(text, position, line, true);
        // The test on the second character keeps "vn" and "vt" records from being read as
        // positions. A vertex line without three numbers is skipped.
        if (line[0] == 'v' && line[1] != 'n' && line[1] != 't')
        {
            float x = 0.0f, y = 0.0f, z = 0.0f;
            if (std::sscanf(line + 1, "%f %f %f", &x, &y, &z) == 3 && !AddVertex(x, y, z))
                return false;
        }
        else if (line[0] == 'f' && !AddFace(line))
            return false;
    }

    // Normals are computed only after every face is read, one per triangle. A mesh without
    // triangles keeps a null normal array.
    if (m_TriCount > 0)
    {
        m_pNormals = static_cast<float*>(std::malloc(static_cast<size_t>(m_TriCount) * 3 * sizeof(float)));
        if (m_pNormals == nullptr)
            return false;
        for (int i = 0; i < m_TriCount; ++i)
        {
            const int* t = &m_pTris[i * 3];
            TriangleNormal(&m_pVerts[t[0] * 3], &m_pVerts[t[1] * 3], &m_pVerts[t[2] * 3], &m_pNormals[i * 3]);
        }
    }
    // The path is recorded only on success and is truncated to the name buffer; SaveGeometrySet
    // writes it back as the set's mesh line.
    std::snprintf(m_Name, sizeof(m_Name), "%s", path);
    return true;
}

CNavInputGeometry::CNavInputGeometry()
    : m_chunkyMesh(nullptr),
      m_mesh(nullptr),
      m_MeshBoundsMin(),
      m_MeshBoundsMax(),
      m_OffMeshLinkVerts(),
      m_OffMeshLinkRadii(),
      m_OffMeshLinkDirections(),
      m_OffMeshLinkAreas(),
      m_OffMeshLinkFlags(),
      m_OffMeshLinkIds(),
      m_OffMeshLinkCount(0),
      m_Volumes(),
      m_VolumeCount(0)
{
}

CNavInputGeometry::~CNavInputGeometry()
{
    delete m_chunkyMesh;
    delete m_mesh;
}

void CNavInputGeometry::ComputeMeshBounds()
{
    const float* v = m_mesh->m_pVerts;
    for (int axis = 0; axis < 3; ++axis)
        m_MeshBoundsMin[axis] = m_MeshBoundsMax[axis] = m_mesh->m_VertCount > 0 ? v[axis] : 0.0f;
    // The loop starts at 1 because vertex 0 already seeded both bounds.
    for (int i = 1; i < m_mesh->m_VertCount; ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            m_MeshBoundsMin[axis] = std::min(m_MeshBoundsMin[axis], v[i * 3 + axis]);
            m_MeshBoundsMax[axis] = std::max(m_MeshBoundsMax[axis], v[i * 3 + axis]);
        }
}

void CNavInputGeometry::ClearMesh()
{
    delete m_chunkyMesh;
    delete m_mesh;
    // Nulling the pointers lets ClearMesh and the destructor run again without freeing twice.
    m_chunkyMesh = nullptr;
    m_mesh = nullptr;
}

// Takes the arrays of the gathering over (they are this object's from now
// on, also on failure) and builds the chunky mesh of them.
bool CNavInputGeometry::LoadFromMemory(const float* boundsMin, const float* boundsMax)
{
    ClearMesh();
    m_OffMeshLinkCount = 0;
    m_VolumeCount = 0;

    m_mesh = new (std::nothrow) CNavTriangleMesh();
    if (m_mesh == nullptr)
        return false;
    std::snprintf(m_mesh->m_Name, sizeof(m_mesh->m_Name), "%s", "Loaded from memory");
    m_mesh->m_pVerts = g_NavInputBuffers.m_pVerts;
    m_mesh->m_pTris = g_NavInputBuffers.m_pTris;
    m_mesh->m_pNormals = g_NavInputBuffers.m_pNormals;
    m_mesh->m_VertCount = g_NavInputBuffers.m_VertCount;
    m_mesh->m_TriCount = g_NavInputBuffers.m_TriCount;
    // Capacities are set to the exact sizes, so a later AddVertex or AddTriangle grows the arrays
    // through realloc.
    m_mesh->m_VertCapacity = m_mesh->m_VertCount * 3;
    m_mesh->m_TriCapacity = m_mesh->m_TriCount * 3;
    // Nulling the shared pointers leaves the mesh as the arrays' only owner; its destructor frees
    // them.
    g_NavInputBuffers.m_pVerts = nullptr;
    g_NavInputBuffers.m_pTris = nullptr;
    g_NavInputBuffers.m_pNormals = nullptr;

    // Only the y bounds come from the vertices; x and z are replaced by the caller's bounds, and
    // raycasts clip to those.
    ComputeMeshBounds();
    m_MeshBoundsMin[0] = boundsMin[0];
    m_MeshBoundsMin[2] = boundsMin[2];
    m_MeshBoundsMax[0] = boundsMax[0];
    m_MeshBoundsMax[2] = boundsMax[2];

    m_chunkyMesh = new (std::nothrow) CNavChunkyTriMesh();
    if (m_chunkyMesh == nullptr)
        return false;
    // Ownership has already moved, so a failed build still leaves the mesh in place.
    return m_chunkyMesh->Build(m_mesh->m_pVerts, m_mesh->m_pTris, m_mesh->m_TriCount,
                               CNavChunkyTriMesh::kTrianglesPerChunk);
}

bool CNavInputGeometry::loadMesh(const char* path)
{
    ClearMesh();
    m_OffMeshLinkCount = 0;
    m_VolumeCount = 0;

    m_mesh = new (std::nothrow) CNavTriangleMesh();
    if (m_mesh == nullptr)
    {
        g_NavBuildContext.log(RC_LOG_ERROR, "loadMesh: Out of memory 'm_mesh'.");
        return false;
    }
    // A failed load clears the partly filled mesh, so m_mesh is null afterwards.
    if (!m_mesh->Load(path))
    {
        g_NavBuildContext.log(RC_LOG_ERROR, "buildTiledNavigation: Could not load '%s'", path);
        ClearMesh();
        return false;
    }
    // Bounds are computed before the chunky mesh, so RaycastMesh clips against this mesh's extent.
    ComputeMeshBounds();

    m_chunkyMesh = new (std::nothrow) CNavChunkyTriMesh();
    if (m_chunkyMesh == nullptr)
    {
        g_NavBuildContext.log(RC_LOG_ERROR, "buildTiledNavigation: Out of memory 'm_chunkyMesh'.");
        return false;
    }
    if (!m_chunkyMesh->Build(m_mesh->m_pVerts, m_mesh->m_pTris, m_mesh->m_TriCount,
                             CNavChunkyTriMesh::kTrianglesPerChunk))
    {
        g_NavBuildContext.log(RC_LOG_ERROR, "buildTiledNavigation: Failed to build chunky mesh.");
        return false;
    }
    return true;
}

// A "v" record's point lines follow it; points beyond the twelve a volume
// holds are read past and dropped.
size_t CNavInputGeometry::ReadVolume(const std::string& text, size_t position, const char* header)
{
    int pointCount = 0;
    int area = 0;
    float minHeight = 0.0f, maxHeight = 0.0f;
    // A bad or negative count skips the volume but not its point lines, which the caller then
    // reads as ordinary records.
    if (std::sscanf(header + 1, "%d %d %f %f", &pointCount, &area, &minHeight, &maxHeight) != 4 || pointCount < 0)
    {
        g_Console.Printf("CNavInputGeometry::[WARNING! Skipped a convex volume with a bad header]");
        return position;
    }
    // Once the table is full the volume is dropped, yet its point lines are still consumed so they
    // are not mistaken for records.
    const bool keep = m_VolumeCount < kNavMaxConvexVolumes;
    NavConvexVolume* volume = keep ? &m_Volumes[m_VolumeCount] : nullptr;
    if (keep)
    {
        *volume = NavConvexVolume();
        volume->m_Area = area;
        volume->m_MinHeight = minHeight;
        volume->m_MaxHeight = maxHeight;
    }
    if (pointCount > kNavMaxConvexVolumePoints)
        g_Console.Printf("CNavInputGeometry::[WARNING! Convex volume of %d points cut to %d]", pointCount,
                                  kNavMaxConvexVolumePoints);
    char line[kNavMaxLineLength + 1];
    // The loop also stops at the end of the text, leaving a volume with fewer points than its
    // header states.
    for (int i = 0; i < pointCount && position < text.size(); ++i)
    {
        position = ReadLine(text, position, line, false);
        float p[3] = {};
        // A point line that does not parse leaves the unread coordinates at 0.
        std::sscanf(line, "%f %f %f", &p[0], &p[1], &p[2]);
        if (keep && i < kNavMaxConvexVolumePoints)
        {
            std::memcpy(&volume->m_Verts[i * 3], p, sizeof(p));
            volume->m_VertCount = i + 1;
        }
    }
    if (keep)
        ++m_VolumeCount;
    return position;
}

bool CNavInputGeometry::LoadGeometrySet(const char* path)
{
    std::string text;
    // The file is read before anything is cleared, so an unreadable file leaves the current
    // geometry untouched.
    if (!ReadWholeFile(path, &text))
        return false;
    m_OffMeshLinkCount = 0;
    m_VolumeCount = 0;
    ClearMesh();

    char line[kNavMaxLineLength + 1];
    size_t position = 0;
    while (position < text.size())
    {
        position = ReadLine(text, position, line, false);
        // In a set file, 'f' names a mesh to load, 'c' an off-mesh link and 'v' a convex volume;
        // other lines are ignored.
        if (line[0] == 'f')
        {
            const char* name = line + 1;
            while (*name == ' ' || *name == '\t')
                ++name;
            const int links = m_OffMeshLinkCount;
            const int volumes = m_VolumeCount;
            // loadMesh zeroes both counts, which is why they are saved before it and restored
            // after it.
            if (!loadMesh(name))
                return false;
            m_OffMeshLinkCount = links;   // the mesh's reload keeps what the set listed before it
            m_VolumeCount = volumes;
        }
        else if (line[0] == 'c')
            ReadOffMeshLink(line);
        else if (line[0] == 'v')
            position = ReadVolume(text, position, line);
    }
    return true;
}

void CNavInputGeometry::ReadOffMeshLink(const char* line)
{
    if (m_OffMeshLinkCount >= kNavMaxOffMeshLinks)
        return;
    const int i = m_OffMeshLinkCount;
    float* v = &m_OffMeshLinkVerts[i * 6];
    float radius = 0.0f;
    int direction = 0, area = 0, flags = 0;
    // All ten fields are needed. On a short line the count stays as it was, and the next link
    // reuses the slot.
    if (std::sscanf(line + 1, "%f %f %f %f %f %f %f %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &radius,
                    &direction, &area, &flags) != 10)
    {
        g_Console.Printf("CNavInputGeometry::[WARNING! Skipped an off-mesh link line]");
        return;
    }
    m_OffMeshLinkRadii[i] = radius;
    m_OffMeshLinkDirections[i] = static_cast<unsigned char>(direction);
    m_OffMeshLinkAreas[i] = static_cast<unsigned char>(area);
    m_OffMeshLinkFlags[i] = static_cast<unsigned short>(flags);
    // Ids follow the slot: the third link gets kNavOffMeshLinkIdBase + 2.
    m_OffMeshLinkIds[i] = static_cast<unsigned int>(kNavOffMeshLinkIdBase + i);
    ++m_OffMeshLinkCount;
}

bool CNavInputGeometry::SaveGeometrySet(const char* path)
{
    if (m_mesh == nullptr)
        return false;
    // The output follows the layout LoadGeometrySet reads: the mesh line, then the link lines,
    // then each volume's header followed by its points.
    FILE* file = sys::OpenFile(path, "w");
    if (file == nullptr)
    {
        g_Console.Printf("CNavInputGeometry::[ERROR! Unable to create '%s']", path);
        return false;
    }
    std::fprintf(file, "f %s\n", m_mesh->m_Name);
    for (int i = 0; i < m_OffMeshLinkCount; ++i)
    {
        const float* v = &m_OffMeshLinkVerts[i * 6];
        std::fprintf(file, "c %f %f %f  %f %f %f  %f %d %d %d\n", v[0], v[1], v[2], v[3], v[4], v[5],
                     m_OffMeshLinkRadii[i], m_OffMeshLinkDirections[i], m_OffMeshLinkAreas[i],
                     m_OffMeshLinkFlags[i]);
    }
    for (int i = 0; i < m_VolumeCount; ++i)
    {
        const NavConvexVolume& volume = m_Volumes[i];
        std::fprintf(file, "v %d %d %f %f\n", volume.m_VertCount, volume.m_Area, volume.m_MinHeight,
                     volume.m_MaxHeight);
        for (int j = 0; j < volume.m_VertCount; ++j)
            std::fprintf(file, "%f %f %f\n", volume.m_Verts[j * 3], volume.m_Verts[j * 3 + 1],
                         volume.m_Verts[j * 3 + 2]);
    }
    // The error state is read before closing because the stream cannot be queried after fclose. A
    // failing close, which flushes buffered output, also counts as an error.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written)
    {
        g_Console.Printf("CNavInputGeometry::[ERROR! Unable to write '%s']", path);
        return false;
    }
    return true;
}

bool CNavInputGeometry::RaycastMesh(const float* start, const float* end, float* fraction)
{
    if (m_mesh == nullptr || m_chunkyMesh == nullptr)
        return false;
    float tMin = 0.0f, tMax = 1.0f;
    // Clipping to the bounds gives the part of the segment inside the mesh; its x and z ends are
    // used to pick chunks.
    if (!ClipSegmentToBox(start, end, m_MeshBoundsMin, m_MeshBoundsMax, &tMin, &tMax))
        return false;
    // Chunks are selected on the x-z plane only, so the segment's height plays no part in this
    // step.
    const float p[2] = { start[0] + (end[0] - start[0]) * tMin, start[2] + (end[2] - start[2]) * tMin };
    const float q[2] = { start[0] + (end[0] - start[0]) * tMax, start[2] + (end[2] - start[2]) * tMax };

    int chunks[CNavChunkyTriMesh::kMaxChunkIds];
    const int chunkCount = m_chunkyMesh->GetChunksOverlappingSegment(p, q, chunks, CNavChunkyTriMesh::kMaxChunkIds);
    // Starting at 1 keeps only hits before the segment's end. The smallest t wins, so the nearest
    // triangle is reported.
    float best = 1.0f;
    bool hit = false;
    for (int i = 0; i < chunkCount; ++i)
    {
        const NavChunkyTriMeshNode& node = m_chunkyMesh->m_pNodes[chunks[i]];
        const int* tris = &m_chunkyMesh->m_pTris[node.m_Index * 3];
        for (int j = 0; j < node.m_TriCount; ++j)
        {
            float t = 1.0f;
            const float* v = m_mesh->m_pVerts;
            // Triangles are tested against the full segment, so t is a fraction of start to end,
            // not of the clipped part.
            if (IntersectSegmentTriangle(start, end, &v[tris[j * 3] * 3], &v[tris[j * 3 + 1] * 3],
                                         &v[tris[j * 3 + 2] * 3], &t) && t < best)
            {
                best = t;
                hit = true;
            }
        }
    }
    // The output is written only on a hit.
    if (hit)
        *fraction = best;
    return hit;
}

void CNavInputGeometry::AddOffMeshLink(const float* start, const float* end, float radius, unsigned char direction,
                                       unsigned char area, unsigned short flags)
{
    // A full table ignores the new link without a message.
    if (m_OffMeshLinkCount >= kNavMaxOffMeshLinks)
        return;
    const int i = m_OffMeshLinkCount++;
    std::memcpy(&m_OffMeshLinkVerts[i * 6], start, 3 * sizeof(float));
    std::memcpy(&m_OffMeshLinkVerts[i * 6 + 3], end, 3 * sizeof(float));
    m_OffMeshLinkRadii[i] = radius;
    m_OffMeshLinkDirections[i] = direction;
    m_OffMeshLinkAreas[i] = area;
    m_OffMeshLinkFlags[i] = flags;
    m_OffMeshLinkIds[i] = static_cast<unsigned int>(kNavOffMeshLinkIdBase + i);
}

void CNavInputGeometry::DeleteOffMeshLink(int index)
{
    if (index < 0 || index >= m_OffMeshLinkCount)
        return;
    // The last link moves into the freed slot, so the order changes and the moved link keeps its
    // id. Deleting slot 0 of three puts link 2, with id base + 2, at slot 0.
    const int last = --m_OffMeshLinkCount;
    std::memcpy(&m_OffMeshLinkVerts[index * 6], &m_OffMeshLinkVerts[last * 6], 6 * sizeof(float));
    m_OffMeshLinkRadii[index] = m_OffMeshLinkRadii[last];
    m_OffMeshLinkDirections[index] = m_OffMeshLinkDirections[last];
    m_OffMeshLinkAreas[index] = m_OffMeshLinkAreas[last];
    m_OffMeshLinkFlags[index] = m_OffMeshLinkFlags[last];
    m_OffMeshLinkIds[index] = m_OffMeshLinkIds[last];
}

void CNavInputGeometry::AddConvexVolume(const float* points, int pointCount, float minHeight, float maxHeight,
                                        unsigned char area)
{
    if (m_VolumeCount >= kNavMaxConvexVolumes)
        return;
    NavConvexVolume& volume = m_Volumes[m_VolumeCount++];
    volume = NavConvexVolume();
    // The point count is clamped to 0..kNavMaxConvexVolumePoints, so a negative count copies
    // nothing and extra points are dropped.
    const int kept = std::clamp(pointCount, 0, kNavMaxConvexVolumePoints);
    std::memcpy(volume.m_Verts, points, static_cast<size_t>(kept) * 3 * sizeof(float));
    volume.m_VertCount = kept;
    volume.m_MinHeight = minHeight;
    volume.m_MaxHeight = maxHeight;
    volume.m_Area = area;
}

void CNavInputGeometry::DeleteConvexVolume(int index)
{
    if (index < 0 || index >= m_VolumeCount)
        return;
    // The last volume fills the freed slot, so the order of the remaining volumes changes.
    m_Volumes[index] = m_Volumes[--m_VolumeCount];
}
