// ui/DebugTextureOverlays.h
//
// Developer views of the scene renderer's targets, laid over the top-left
// part of the screen inside the GUI refresh: each console variable, when
// set, shows one or two textures (water reflection, post-processing, SSAO,
// shadow maps, the virtual-texture atlases, two engine targets). A texture
// that does not exist is skipped; so is an atlas without tiles.
//
// Threads: main thread only.
#pragma once

class CGameEngine;

void RenderDebugTextureOverlays(CGameEngine& engine);
