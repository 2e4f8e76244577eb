// ui/FileDialog.h
//
// The game's own file dialogs, "Open Image...", "Open City...", "Open Entity
// File..." and "Save Entity File...": one layout (the browser panel, "Open"
// or "Save", "Cancel", the file-name entry, the file-type list and the folder
// list) and one browser shared by all four. The panel lists the chosen
// folder through CFileBrowser, walks the tree (a second click on a folder,
// ".." or the back button), scrolls by its arrows and thumb, and puts a
// clicked file's whole name into the name entry. "Open" and "Save" act on
// the path built when they are pressed from the current folder and the
// typed name, so a typed name is what is written. Main thread only.
#pragma once

#include "ui/FileBrowser.h"

#include <string>

class CGUI;
struct MenuPanel;
struct WindowDecl;

// The dialogs' controls, as the builder adds them.
const int kFileDialogNameEntry = 3;
const int kFileDialogTypeList = 4;
const int kFileDialogFolderList = 5;

struct FileDialogState
{
    CFileBrowser browser;
    int     selectedFileEntry = -1;
    int     fileListScroll = 0;         // 0 .. kFileScrollTrack - thumb
    bool    rescanFiles = true;
    int     lastType = -1, lastFolder = -1;
    int     fileDialogWindow = -1;      // the slot of the dialog last clicked in
    bool    scrollDragging = false;
    float   dragAnchor = 0.0f;          // the cursor's offset inside the thumb
    double  lastListClick = 0.0, lastArrowStep = 0.0, lastBackPress = 0.0;
    bool    backPressed = false;        // the back button shows pressed this frame
};
extern FileDialogState g_FileDialog;

// The dialog windows' declarations (49 to 52); null for any other number.
const WindowDecl* FindFileDialogDeclaration(int windowId);

// The browser panel (kind 42): input, sprites and texts.
extern const MenuPanel kFileDialogPanels[];
extern const int kFileDialogPanelCount;

// The folder the dialog in `slot` shows (its folder list's chosen item).
std::string FileDialogFolder(const CGUI& gui, int slot);

// The path "Open" or "Save" acts on in the dialog at `slot`: the current
// folder and the typed name. False, with a screen message, when the name
// is empty or the path would not fit.
bool FileDialogChosenPath(const CGUI& gui, int slot, std::string* path);
