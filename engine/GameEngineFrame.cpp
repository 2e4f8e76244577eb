/*
 * Runs one frame: statistics and input always, then audio, view matrices and rendering only while
 * the engine state is 1.
 */
#include "engine/GameEngine.h"
#include "engine/CallJournal.h"

void CGameEngine::Frame()
{
    UpdateFrameStatistics();
    ProcessInput();
    if (m_EngineState != 1)
        return;
    m_XAudio.Update();
    UpdateViewMatrices();
    Render();
}

void CGameEngine::Render()
{
}

void CGameEngine::UpdateFrameStatistics()
{
}

void CGameEngine::SampleTimingDiagnostics()
{
}

void CGameEngine::DrawTimingDiagnostics(float, float)
{
}

void CGameEngine::UpdateViewMatrices()
{
}
