// ui/GameHUD.h
//
// The text pass of the in-game HUD, drawn once a frame by the GUI pass after
// the marker pass has drawn the HUD's images, and only while no main-menu
// window layout is up: the rendering statistics panel (texture bank counts
// and memory among them), the world labels' texts, the name tags of the other
// online players, and a robot's dashboard, respawn countdown and command help
// while the player drives one.
//
// Threads: main thread only, inside the GUI's render-texture refresh.
#pragma once

class CGUI;

void RenderGameHUD(CGUI* gui);
