#include "engine/DirectInput.h"
#include "engine/CallJournal.h"

CDirectInput::CDirectInput()
    : m_MouseState(), m_KeyState(), m_Pads(), m_JoystickReady(false), m_MouseHistory(), m_ActivePad(0),
      m_PadConnected(false), m_PadLeftStick(), m_PadRightStick(), m_PadTriggers(), m_PadButtons(0),
      m_pDirectInput(nullptr), m_pKeyboard(nullptr), m_pMouse(nullptr), m_pJoystick(nullptr)
{
}

bool CDirectInput::Initialize()
{
    RecordCall("CDirectInput::Initialize");
    return false;
}

HRESULT CDirectInput::ReadKeyboard()
{
    RecordCall("CDirectInput::ReadKeyboard");
    return S_OK;
}

HRESULT CDirectInput::ReadMouse()
{
    RecordCall("CDirectInput::ReadMouse");
    return S_OK;
}

HRESULT CDirectInput::ReadJoystick()
{
    RecordCall("CDirectInput::ReadJoystick");
    return S_OK;
}

HRESULT CDirectInput::UpdateCursorAndPads()
{
    RecordCall("CDirectInput::UpdateCursorAndPads");
    return S_OK;
}

bool CDirectInput::IsPadButtonDown(uint16_t mask)
{
    (void)mask;
    return false;
}

void CDirectInput::Release()
{
    RecordCall("CDirectInput::Release");
}

void CDirectInput::FindXInputDevices()
{
}

BOOL CDirectInput::EnumJoysticksCallback(const DIDEVICEINSTANCE* instance, void* context)
{
    (void)instance;
    (void)context;
    return 0;
}
