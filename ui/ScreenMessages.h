// ui/ScreenMessages.h
//
// The screen message: one centred text in a framed box that any part of the
// program raises for a given time (save and load results, connection
// notices, editor results, camera changes). It fades in over its first
// 250 ms and out over its last 250 ms; a new message replaces the current one
// at once. The GUI pass draws it (CGUI::RenderScreenMessage).
//
// The pop-up notification: its text, kind and value for the notification
// drawing, and its cue (kind 0 "Message_Popup", kinds 2 and 3
// "RTS_CommandPoint_Notification", other kinds silent).
//
// Texts are stored with each "%%" reduced to one percent sign and are never
// used as a format; callers format their values beforehand. A text longer
// than its buffer is cut to it.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

const int kScreenMessageLength = 1280;
const double kScreenMessageFadeMs = 250.0;

extern char    g_szScreenMessage[kScreenMessageLength];
extern double  g_dScreenMessageStartMs;
extern double  g_dScreenMessageDurationMs;

extern double  g_dPopupStartMs;
extern double  g_dPopupDurationMs;
extern char    g_szPopupText[kScreenMessageLength];
extern float   g_fPopupAlpha;
extern int32_t g_iPopupKind;
extern int32_t g_iPopupValue;
extern int32_t g_iPopupTextWidth;
extern int32_t g_iPopupSpare;

void ShowScreenMessage(const char* text, double durationMs);
void ShowPopupMessage(int kind, const char* text, int value, double durationMs);

// The message's alpha at `elapsedMs` after its start, 0..255; -1 once its
// time is over (nothing is drawn).
int ScreenMessageAlpha(double elapsedMs, double durationMs);
