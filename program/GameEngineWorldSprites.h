// The world pass's sprite slots (tire tracks, traffic-light lamps, player
// flares, unit markers, imposter sprites) filled with the program's passes,
// which gather from the city, the network client and the entity table what
// the renderer's sprite passes read, then draw them.
#pragma once

void InstallWorldSpritePasses();
