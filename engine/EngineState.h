// engine/EngineState.h
//
// The engine state is one integer of the engine object (m_EngineState) that
// the main loop and the frame test. It starts at STARTING when the object is
// built; EnterGame moves it to RUNNING, after which the frame does its work;
// EXITING ends the main loop. The menu's exit action (after saving the
// settings) and the console command "exit" set EXITING. No other value is
// used, and nothing moves the state back from EXITING to RUNNING: a quit
// asked for during start-up stands when the game is entered.
//
// After construction every change goes through CGameEngine::SetEngineState,
// which logs the new value as a number (the log shows 1 and -1).
#pragma once

#include <cstdint>

enum EngineState : int32_t
{
    ENGINE_STATE_STARTING = -99,   // from construction until EnterGame
    ENGINE_STATE_RUNNING  =   1,   // the frame does its work
    ENGINE_STATE_EXITING  =  -1,   // set by the exit action or `exit`; the main loop ends
};
