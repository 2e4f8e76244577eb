/*
 * Applies typed characters to the chat line: backspace removes the last one, Enter sends the line
 * as chat or speech and closes input, and other characters are appended while room remains.
 */
#include "ui/ChatInput.h"

#include "engine/GameEngine.h"
#include "ui/GUIFrameServices.h"

#include <cstring>

// One extra byte holds the terminator of a full line.
char    chatInput[kChatInputLength + 1];
uint8_t chatInputOpen = 0;
uint8_t chatSpeakMode = 0;

namespace
{
    const int kBackspace = 8;
    const int kEnter = 13;
}

// Enter sends the line and empties it, so that a second Enter does not send
// it again.
void HandleChatInputChar(int character)
{
    // strnlen is bounded by the buffer's size.
    const size_t length = strnlen(chatInput, sizeof(chatInput));
    if (character == kBackspace)
    {
        if (length > 0)
            chatInput[length - 1] = '\0';
        return;
    }
    if (character == kEnter)
    {
        if (length > 0)
        {
            if (!chatSpeakMode)
            {
                g_GUIFrameServices.m_pfnSendChat(chatInput);
                g_Engine.m_XAudio.PlayCue("Chat_Receive");
            }
            else if (g_GUIFrameServices.m_pfnIsControllingEntity())
                g_GUIFrameServices.m_pfnSendSpeak(chatInput);
            chatInput[0] = '\0';
        }
        chatInputOpen = 0;
        return;
    }
    // Characters beyond kChatInputLength are silently dropped.
    if (length < static_cast<size_t>(kChatInputLength))
    {
        chatInput[length] = static_cast<char>(character);
        chatInput[length + 1] = '\0';
    }
}
