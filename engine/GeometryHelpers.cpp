#include "engine/GeometryHelpers.h"
#include "engine/CallJournal.h"

uint16_t FastSqrtTable[kFastSqrtTableSize];

void BuildFastSqrtTable()
{
    RecordCall("BuildFastSqrtTable");
}

float FastSqrt(float x)
{
    (void)x;
    return 0.0f;
}

float RandomFloat(float a, float b)
{
    (void)a;
    (void)b;
    return 0.0f;
}

float GetHeadingDegrees(float x1, float z1, float x2, float z2)
{
    (void)x1;
    (void)z1;
    (void)x2;
    (void)z2;
    return 0.0f;
}

double Lerp(double a, double b, double t)
{
    (void)a;
    (void)b;
    (void)t;
    return 0.0;
}

double LerpRamp(double a, double b, double t, double k)
{
    (void)a;
    (void)b;
    (void)t;
    (void)k;
    return 0.0;
}

double RadiansToDegrees(double x)
{
    (void)x;
    return 0.0;
}

double DegreesToRadians(double x)
{
    (void)x;
    return 0.0;
}

float GaussianWeight(float x, float y, float s)
{
    (void)x;
    (void)y;
    (void)s;
    return 0.0f;
}

int FindTableCode(double value)
{
    (void)value;
    return 0;
}

void ExtrapolatePosition(float ax, float ay, float az, float bx, float by, float bz, double timeA,
                         double timeB, D3DXVECTOR3* out)
{
    (void)ax;
    (void)ay;
    (void)az;
    (void)bx;
    (void)by;
    (void)bz;
    (void)timeA;
    (void)timeB;
    (void)out;
}

float InterpolateTimed(float a, double timeA, float c, double timeC)
{
    (void)a;
    (void)timeA;
    (void)c;
    (void)timeC;
    return 0.0f;
}

void InterpolateTimed2D(float ax, float ay, float bx, float by, double timeA, double timeB,
                        D3DXVECTOR2* out)
{
    (void)ax;
    (void)ay;
    (void)bx;
    (void)by;
    (void)timeA;
    (void)timeB;
    (void)out;
}

double GetDistance3D(double x1, double y1, double z1, double x2, double y2, double z2)
{
    (void)x1;
    (void)y1;
    (void)z1;
    (void)x2;
    (void)y2;
    (void)z2;
    return 0.0;
}

float GetDistance3DFast(double x1, double y1, double z1, double x2, double y2, double z2)
{
    (void)x1;
    (void)y1;
    (void)z1;
    (void)x2;
    (void)y2;
    (void)z2;
    return 0.0f;
}

bool IsPointInRect(float x, float y, float left, float top, float width, float height)
{
    (void)x;
    (void)y;
    (void)left;
    (void)top;
    (void)width;
    (void)height;
    return false;
}

bool RectsOverlap(float leftA, float topA, float rightA, float bottomA, float leftB, float topB,
                  float rightB, float bottomB)
{
    (void)leftA;
    (void)topA;
    (void)rightA;
    (void)bottomA;
    (void)leftB;
    (void)topB;
    (void)rightB;
    (void)bottomB;
    return false;
}

bool IsPointInPolygon(int count, const D3DXVECTOR2* vertices, float x, float y)
{
    (void)count;
    (void)vertices;
    (void)x;
    (void)y;
    return false;
}

float ComputePolygonArea(const D3DXVECTOR2* vertices, int count)
{
    (void)vertices;
    (void)count;
    return 0.0f;
}

bool IntersectSegments2D(D3DXVECTOR2* out, float x1, float y1, float x2, float y2, float x3, float y3,
                         float x4, float y4)
{
    (void)out;
    (void)x1;
    (void)y1;
    (void)x2;
    (void)y2;
    (void)x3;
    (void)y3;
    (void)x4;
    (void)y4;
    return false;
}

bool SegmentsIntersect2D(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    (void)x1;
    (void)y1;
    (void)x2;
    (void)y2;
    (void)x3;
    (void)y3;
    (void)x4;
    (void)y4;
    return false;
}

int IntersectSegmentCircleXZ(PointXZ out[2], float cx, float cz, float radius, float x1, float z1,
                             float x2, float z2)
{
    (void)out;
    (void)cx;
    (void)cz;
    (void)radius;
    (void)x1;
    (void)z1;
    (void)x2;
    (void)z2;
    return 0;
}

float CrossProduct2D(float x0, float y0, float x1, float y1, float x2, float y2)
{
    (void)x0;
    (void)y0;
    (void)x1;
    (void)y1;
    (void)x2;
    (void)y2;
    return 0.0f;
}

bool AabbTest(const D3DXVECTOR3& p, const D3DXVECTOR3& q, const D3DXVECTOR3& r, const D3DXVECTOR3& s)
{
    (void)p;
    (void)q;
    (void)r;
    (void)s;
    return false;
}

bool IntersectRayTriangle(const D3DXVECTOR3& v0, const D3DXVECTOR3& v1, const D3DXVECTOR3& v2,
                          const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* t, float* u,
                          float* v)
{
    (void)v0;
    (void)v1;
    (void)v2;
    (void)origin;
    (void)direction;
    (void)t;
    (void)u;
    (void)v;
    return false;
}

void ComputeTriangleNormal(D3DXVECTOR3* out, float x0, float y0, float z0, float x1, float y1, float z1,
                           float x2, float y2, float z2)
{
    (void)out;
    (void)x0;
    (void)y0;
    (void)z0;
    (void)x1;
    (void)y1;
    (void)z1;
    (void)x2;
    (void)y2;
    (void)z2;
}

void ComputeTangentBasis(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                         const D3DXVECTOR2& t0, const D3DXVECTOR2& t1, const D3DXVECTOR2& t2,
                         const D3DXVECTOR3& normal, D3DXVECTOR4* outTangent)
{
    (void)p0;
    (void)p1;
    (void)p2;
    (void)t0;
    (void)t1;
    (void)t2;
    (void)normal;
    (void)outTangent;
}

void GetMatrixRightVector(D3DXVECTOR3* out, D3DXMATRIX matrix)
{
    (void)out;
    (void)matrix;
}

void GetMatrixForwardVector(D3DXVECTOR3* out, D3DXMATRIX matrix)
{
    (void)out;
    (void)matrix;
}

void GetMatrixUpVector(D3DXVECTOR3* out, D3DXMATRIX matrix)
{
    (void)out;
    (void)matrix;
}

void ScreenToWorldPoint(D3DXVECTOR3* out, float screenX, float screenY)
{
    (void)out;
    (void)screenX;
    (void)screenY;
}

bool IsWorldPointOnScreen(float x, float y, float z, float margin)
{
    (void)x;
    (void)y;
    (void)z;
    (void)margin;
    return false;
}

void MoveCameraAlongView(float distance)
{
    (void)distance;
}

namespace Vec3Helpers
{
    bool IsNearZero(float x)
    {
        (void)x;
        return false;
    }

    float SafeLength(const D3DXVECTOR3& v)
    {
        (void)v;
        return 0.0f;
    }

    D3DXVECTOR3 SafeNormalize(const D3DXVECTOR3& v)
    {
        (void)v;
        return D3DXVECTOR3();
    }

    D3DXVECTOR3 RotateAboutX(const D3DXVECTOR3& v, float radians)
    {
        (void)v;
        (void)radians;
        return D3DXVECTOR3();
    }

    D3DXVECTOR3 RotateAboutY(const D3DXVECTOR3& v, float radians)
    {
        (void)v;
        (void)radians;
        return D3DXVECTOR3();
    }
}
