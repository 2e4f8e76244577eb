// world/GameplayTexts.h
//
// The gameplay texts: tool-tip texts read at start-up from
// "GameplayTextStrings.dat" and shown one at a time at the top of the screen
// when a tool-tip gameplay event fires. The engine's initialisation loads
// them and its shutdown frees them.
//
// The file, read line by line: a line of more than one character that starts
// with "//" is a comment; a line that starts with "#" is an identifier whose
// display text is the next line ("\n" in it becomes a space and a line
// break); every other line is ignored. At most kMaxGameplayTexts entries.
//
// The on-screen text is copied by its own length, never by a length the
// caller claims, and a text of kGameplayTextScreenLength characters or more
// is refused.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

const int kMaxGameplayTexts = 1024;
const int kGameplayTextScreenLength = 2048;

struct GameplayTextEntry
{
    bool        m_bInUse = false;
    std::string m_Identifier;
    std::string m_Text;
    double      m_Time = 0.0;
};

extern GameplayTextEntry g_GameplayTexts[kMaxGameplayTexts];
extern char              g_GameplayTextOnScreen[kGameplayTextScreenLength];
extern double            g_GameplayTextEndTime;   // ms

void LoadGameplayTextStrings();
void FreeGameplayTextStrings();
// The display text of the first entry whose identifier occurs in the text;
// null for null or no match.
const char* FindGameplayTextByKeyword(const char* text);
// Shows the text until now plus the duration; length is the caller's
// count, checked against the text itself.
void ShowGameplayText(double durationMs, int32_t length, const char* text);
