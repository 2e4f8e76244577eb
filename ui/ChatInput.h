// ui/ChatInput.h
//
// The chat input line: while it is open the game window's typed characters
// come here instead of to the GUI. Enter sends the line as global chat, or as
// world speech in speak mode; Backspace removes the last character. At most
// 190 characters are kept. Main thread only.
#pragma once

#include <cstdint>

const int kChatInputLength = 190;

extern char    chatInput[kChatInputLength + 1];
extern uint8_t chatInputOpen;    // the line takes typed characters
extern uint8_t chatSpeakMode;    // Enter sends world speech instead of global chat

void HandleChatInputChar(int character);
