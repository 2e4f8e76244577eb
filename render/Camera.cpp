#include "render/Camera.h"

#include "engine/CallJournal.h"

#include <cstdio>


uint8_t g_bFirstPersonCamera = 0;
uint8_t g_bCinematicCamera = 0;
uint8_t g_bFollowCamera = 0;
double  g_dCameraTypeCycleMs = 0.0;
double  g_dCinematicToggleMs = 0.0;
float   g_fOrbitCameraDistance = 7.0f;

CCamera::CCamera()
    : m_bEnabled(1),
      m_iMode(0),
      m_dLastUpdateMs(0.0),
      m_dLastInputMs(0.0),
      m_fGroundHeight(0.0f),
      m_qOrientation(0.0f, 0.0f, 0.0f, 1.0f),
      m_vPosition(0.0f, 0.0f, 0.0f),
      m_vAngles(0.0f, 0.0f, 0.0f),
      m_vVelocity(0.0f, 0.0f, 0.0f),
      m_bFast(0),
      m_bReserved(1),
      m_fReserved{ 10.0f, 40.0f, -9999.0f },
      m_iReserved(-1),
      m_vReserved{ D3DXVECTOR3(-9999.0f, -9999.0f, -9999.0f), D3DXVECTOR3(-9999.0f, -9999.0f, -9999.0f) },
      m_dReserved{ 1.0, 0.0 },
      m_iReserved2(-1),
      m_szName{},
      m_iReserved3(0),
      m_fReserved2{},
      m_dReserved2(0.0),
      m_fReserved3(99999.0f),
      m_pReserved(nullptr),
      m_dLastTerritoryCheckMs(0.0),
      m_bInTerritory(0)
{
    snprintf(m_szName, sizeof(m_szName), "%s", "Camera Name");
}

void CCamera::ProcessInput()
{
    RecordCall("CCamera::ProcessInput");
}

void CCamera::Update()
{
    RecordCall("CCamera::Update");
}

void CCamera::ApplyToView()
{
    RecordCall("CCamera::ApplyToView");
}

void CycleCameraType()
{
    RecordCall("CycleCameraType");
}

void ToggleCinematicCamera()
{
    RecordCall("ToggleCinematicCamera");
}

void SetCameraPosition(float /*x*/, float /*y*/, float /*z*/)
{
    RecordCall("SetCameraPosition");
}
