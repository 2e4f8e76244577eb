// editor/EditorViewports.h
//
// The editor's viewports: a perspective view and three orthographic views
// ("Top", "Left", "Front"), each with its own camera and zoom. A GUI window
// shows a preview picture of a saved camera through them; that preview
// texture is released when a GUI window closes and on every device reset.
//
// Threads: main thread only.
#pragma once

void ReleasePreviewTexture();   // releases the preview texture and clears its loaded flag
