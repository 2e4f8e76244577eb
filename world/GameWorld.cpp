#include "world/GameWorld.h"

#include "engine/CallJournal.h"

float      g_DaylightFactor;

CGameWorld::CGameWorld()
    : m_Minute(0),
      m_Hour(0),
      m_LastClockStep(0.0),
      m_Projectiles{},
      m_MinuteAccumulator(0.0),
      m_bNight(0),
      m_CellMap{}
{
    ConstructGameWorldArrays();
}

CGameWorld::~CGameWorld()
{
    DestroyGameWorldArrays();
}

void CGameWorld::Update()
{
    RecordCall("CGameWorld::Update");
}

void ConstructGameWorldArrays()
{
    RecordCall("ConstructGameWorldArrays");
}

void DestroyGameWorldArrays()
{
    RecordCall("DestroyGameWorldArrays");
}

void UpdateSunPlane(CGameWorld* /*world*/)
{
    RecordCall("UpdateSunPlane");
}

void SaveCameraViewMatrix()
{
    RecordCall("SaveCameraViewMatrix");
}
