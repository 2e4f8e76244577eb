// engine/XAudio.h
//
// The sound engine: named cues, categories with volumes and 3D positioning.
#pragma once

class CXAudio
{
public:
    void Shutdown();
};
