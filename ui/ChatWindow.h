// ui/ChatWindow.h
//
// The chat window of an online match, drawn in the GUI pass over its dark
// backing at the top right of the screen while the game is connected: up to
// seven chat lines from the scroll position, the newest at the bottom, each
// wrapped to 310 pixels of the GUI's text font and clipped to a 311 by 88
// pixel area; under them the chat input line while it is open, otherwise the
// hints that say how to open it and how to scroll.
//
// The lines, the scroll position and the flags belong to the network client;
// the GUI does not read the client, so the program hands them over as a
// plain view (program/GameHooksGUI.cpp). The input line is the GUI's own
// (ui/ChatInput.h).
//
// Wrapping: walking the characters 1 to 189 of a line, whenever the text
// since the last break is wider than 310 pixels, the last blank since that
// break becomes the break, or, when there is none, a break goes in before
// the character (a word without blanks is cut).
//
// Threads: main thread only.
#pragma once

#include <cstddef>

class CD3DFont;

const int   kChatWindowLines       = 7;     // lines drawn at once
const int   kChatWindowWidth       = 311;   // the clipped area, pixels
const int   kChatWindowHeight      = 88;
const int   kChatWrapWidth         = 310;   // widest wrapped line, pixels
const int   kChatWrapLastCharacter = 189;   // characters past it are never breaks
const float kChatMatchDrop         = 5.0f;  // the area sits this much lower in a match
const int   kChatWrappedLength     = 400;   // a wrapped line, its breaks included

// What the window shows of the client's chat.
struct ChatWindowView
{
    const char* lines = nullptr;   // lineCount lines of lineLength bytes, line 0 the newest
    int  lineCount = 0;
    int  lineLength = 0;
    int  scroll = 0;               // the first line drawn
    bool inMatch = false;          // the client's match has started
    bool hidden = false;           // the chat is hidden (the game is over)
    bool controlling = false;      // the player controls an entity (world speech is open to it)
};

// Writes the line, wrapped with '\n', into out (at most size - 1 characters).
void WrapChatLine(CD3DFont& font, const char* line, char* out, size_t size);

// Draws the window with the area's top left at (x, y).
void DrawChatWindow(const ChatWindowView& view, float x, float y);
