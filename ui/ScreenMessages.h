// ui/ScreenMessages.h
//
// The screen message: one centred text in a framed box that any part of the
// program raises for a given time (save and load results, connection
// notices, editor results, camera changes). It fades in over its first
// 250 ms and out over its last 250 ms; a new message replaces the current one
// at once. The text is stored through formatting, so "%%" shows as one
// percent sign; callers format their values beforehand. The GUI pass draws
// it.
//
// Threads: main thread only.
#pragma once

void ShowScreenMessage(const char* text, double durationMs);
