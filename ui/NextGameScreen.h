// ui/NextGameScreen.h
//
// Between rounds the GUI shows one of two full-screen panels instead of the
// HUD. While a finished round waits for the next one: the round-over panel,
// with the outcome, the round panel of the scoreboard and a 20-second
// countdown. Otherwise the game setup screen: the chosen mode's preview,
// title, description and instructions, the Play button, and spinners for
// the weather and the starting hour (or, in Open City, the character model),
// and in Gang War the three gang buttons. Play (a click, the pad's START or
// Enter) runs StartGame, which leaves the between-rounds state, logs the
// start and sends the player into the strategy view.
//
// RenderNextGameScreen draws in two passes, as every HUD overlay: pass 0 the
// pictures and boxes, and the clicks; pass 1 the texts. Positions follow the
// screen: k = width / 1920.
//
// The world, the camera, the weather and the client sit beside the GUI, so
// this screen reaches them through g_NextGameServices, which the program
// fills (program/GameHooksGUI.cpp) and a test replaces.
//
// Threads: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

const int    kSetupWeatherTypes    = 7;     // 0 "Clear" .. 6 "Random"
const int    kSetupCharacterModels = 20;
const double kNextGameCountdownMs  = 20000.0;
const double kWeatherSpinnerGuardMs = 250.0;
const double kSpinnerGuardMs       = 200.0;

extern int32_t g_iChosenTeam;          // -1 until the screen is first drawn, then the gang chosen
extern int32_t g_iSetupWeather;        // 0..6
extern int32_t g_iSetupModelIndex;     // 0..19
extern int32_t g_iSetupCharacterModel; // the model sent with the join request; 159 at start
extern uint8_t g_bPlayHover;
extern double  g_dSetupSpinnerMs;      // the spinners' one shared stamp

struct NextGameServices
{
    int (*m_pfnGameMode)();                          // 0 Vigilante, 1 Bank Heist, 2 Gang War, 3 Open City
    bool (*m_pfnIsRoundEnded)();
    double (*m_pfnRoundEndTime)();                   // engine ms
    const char* (*m_pfnOutcomeText)();
    const char* (*m_pfnServerName)();                // null while not connected
    void (*m_pfnResetDefaultView)();
    void (*m_pfnRenderRoundInfoPanel)(int pass, float x, float y, float width, float height);
    void (*m_pfnSetWeather)(int type);
    const char* (*m_pfnWeatherName)(int type);
    void (*m_pfnGetClock)(int* hour, int* minute);
    void (*m_pfnSetClockByHand)(int hour);           // minute 0; the clock's and the sun's stamps now
    const char* (*m_pfnEntityName)(int type);
    bool (*m_pfnIsEnterDown)();
    bool (*m_pfnIsPadButtonDown)(uint16_t mask);     // the first pad
    // StartGame's steps in the world: spectating off, the player's team,
    // the between-rounds state left, the game-start stamps and game time.
    void (*m_pfnEnterRound)(int team);
    bool (*m_pfnPlaceCameraAtGangBase)(int gang);    // false when the gang has no base marker
    void (*m_pfnRequestJoin)(int characterModel);    // camera distances, then the join request when connected
};

extern NextGameServices g_NextGameServices;
extern const NextGameServices kGameNextGameServices;

void RenderNextGameScreen(int pass);
void StartGame();

// The texts of the screen.
const char* SetupModeTitle(int mode);
const char* SetupModeDescription(int mode);        // Open City: the server's name while connected
void        SetupModeInstructions(int mode, char* out, size_t size);
void        FormatCountdown(double remainingMs, char* out, size_t size);
void        FormatSetupClock(int hour, int minute, char* out, size_t size);
int         SetupCharacterModel(int index);        // the spinner's list, index clamped to 0..19

// One spinner step: `up` or down, wrapping within 0..count-1.
int StepSpinner(int value, bool up, int count);
