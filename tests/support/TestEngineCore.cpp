// The engine core of a test program without the game (the models' and the
// physics' tests): the services, models and physics reach it through
// g_pEngineCore as they reach the engine object in the game. Like the engine
// object it has the engine's timer from its construction on.
#include "engine/EngineCore.h"
#include "engine/VX_Timer.h"

namespace
{
    class CTestEngineCore : public CEngineCore
    {
    public:
        CTestEngineCore()
        {
            m_pTimer = CreateWin32Timer();
            g_pEngineCore = this;
        }

        ~CTestEngineCore() override
        {
            delete m_pTimer;
            m_pTimer = nullptr;
        }
    };

    CTestEngineCore g_TestEngineCore;
}
