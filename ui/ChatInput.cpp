#include "ui/ChatInput.h"
#include "engine/CallJournal.h"

char    chatInput[kChatInputLength + 1];
uint8_t chatInputOpen = 0;
uint8_t chatSpeakMode = 0;

void HandleChatInputChar(int)
{
    RecordCall("HandleChatInputChar");
}
