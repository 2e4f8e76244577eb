// ui/GUIResources.h
//
// The GUI's device resources: the nine fonts and the pictures of its texture
// slots. LoadResources (ui/GUI.cpp) runs these in order after deleting what
// was there. Every picture is loaded with the engine's package loader, in the
// table's order, one slot each, as A8R8G8B8 in the managed pool with opaque
// magenta keyed to clear; one mip level, except the eight world markers,
// which get a full chain. A picture that cannot be loaded leaves its slot
// null (the loader has logged it) and everything that draws it skips it.
//
// Font sizes follow the screen for three of the fonts: s = display width /
// 1920 (x 0.65 with gv_use_oculus_vr at 1 or more); the Impact font is
// int(24 s) but at least 18, the HUD font int(23 s), the label font int(15 s)
// kept within 8..15. Heights are points; the font converts them to pixels
// at 96 dpi.
#pragma once

class CGUI;

struct GUIFontSizes
{
    int impact;
    int hud;
    int label;
};

GUIFontSizes ComputeGUIFontSizes(int screenWidth, bool headsetVariable);

void LoadGUIEnvironmentPictures(CGUI& gui);   // slots 0 and 1
void CreateGUIFonts(CGUI& gui);               // the engine's console font, then the nine
void DeleteGUIFonts(CGUI& gui);               // the nine and the console font
void LoadGUITextures(CGUI& gui);              // slots 2 onwards

// The table of LoadResources: each file with the slot it goes into.
struct GUIPictureFile
{
    const char* path;
    bool        mipChain;
};
const GUIPictureFile* GUIPictureFiles(int* count);   // slots 0..count-1
// The slot of a picture by its file name ("Cursor.tga"); -1 when the table has none.
int FindGUIPictureSlot(const char* fileName);
