// ui/SpeechBubbles.h
//
// Speech bubbles over the soldiers that talk: every soldier that spoke less
// than 5 s ago, is alive and lies within 300 units of the view gets one,
// drawn farthest first so that nearer bubbles lie on top. Within 125 units
// the bubble is whole, with the speech line inside it (stretched to the
// line's width); farther only a small bubble icon shows, or, for a character
// in panic, the panic marker pulsing red. Speech lines come from other
// players: they are drawn as data, cut to their field.
//
// Threads: main thread only.
#pragma once

#include <cstdint>

class CGUI;

const double kSpeechShownMs = 5000.0;
const float  kSpeechReach = 300.0f;
const float  kSpeechFullBubble = 125.0f;

enum SpeechBubbleKind : int32_t
{
    SPEECH_NONE   = 0,
    SPEECH_ICON   = 1,
    SPEECH_BUBBLE = 2,
};

struct SpeakerDistance
{
    int32_t slot;
    float   distance;
};

// What a talking soldier `ageMs` after it spoke shows at a distance.
SpeechBubbleKind ChooseSpeechBubble(double ageMs, float distance);
// The sort order of the bubbles: farthest first (a strict order).
bool CompareEntitiesByDistance(const SpeakerDistance& a, const SpeakerDistance& b);
void RenderSpeechBubbles(CGUI& gui);
