// entities/AmbientObject.h
//
// The 64 ambient objects of the entity world: static objects constructed
// before start-up and destroyed at exit. Nothing in the game reads or writes
// a field of theirs.
//
// Threads: main thread only. Lifetime: the whole run.
#pragma once

const int kAmbientObjects = 64;

struct AmbientObject
{
    AmbientObject();
    ~AmbientObject();
};

extern AmbientObject g_AmbientObjects[kAmbientObjects];
