// engine/SurfaceMaterials.h
//
// Every surface the physics layer reports carries a material number: what a
// bullet hit, what a soldier walks on. The texture bank and the soldier's HUD
// print those numbers by name. The names are fixed: 0 "Dirt", 1 "Flesh",
// 2 "Wood", 3 "Metal", 4 "Water", 5 "Concrete", 6 "Shield", 9 "Paper",
// 10 "Rock"; 7, 8 and every number from 11 up have no name and read
// "_UNKNOWN_".
//
// The name is a constant text that lives for the whole run, so two names can
// be used together. Any thread.
#pragma once

const char* GetSurfaceMaterialName(unsigned number);
