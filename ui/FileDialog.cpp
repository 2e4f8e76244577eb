// The file dialogs' layout and their browser panel. The panel keeps whole
// names and builds no path itself: "Open" and "Save" build it from the
// folder and the name entry when pressed, so what is typed is what is
// opened or written, and a long name is never cut on its way to the disk.
#include "ui/FileDialog.h"

#include "engine/EngineTimer.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "ui/GUI.h"
#include "ui/GUIFrameServices.h"
#include "ui/HUDDrawing.h"
#include "ui/MenuActions.h"
#include "ui/MenuPanelState.h"
#include "ui/MenuWindowDecl.h"
#include "ui/MenuWindows.h"
#include "ui/ScreenMessages.h"
#include "ui/ViewportClip.h"

#include <algorithm>
#include <cstdio>

// One state shared by every file dialog: the listing, its scroll and selection, and the click
// timers. AddFolderItems resets it each time a dialog's folder list is built.
FileDialogState g_FileDialog;

namespace
{
    // The control kind that kFileDialogPanels ties to FileBrowserInput, FileBrowserSprites and
    // FileBrowserTexts. Each dialog's first control has this kind.
    const int kFileBrowserKind = 42;
    const int kButton = 0;
    const int kTextEntry = 2;
    const int kDropDown = 3;

    // The GUI's pictures of the dialog, in their load order.
    const int kBackButtonPicture = 47;
    const int kScrollBarPicture = 48;
    const int kFilePicture = 49;
    const int kFolderPicture = 50;

    // Minimum gaps while the button is held: a list click every 250 ms, an arrow step every 33 ms
    // (about 30 a second), and a back press every 500 ms. Refusals stay on screen for 3 s.
    const double kListClickMs = 250.0;
    const double kArrowStepMs = 33.0;
    const double kBackPressMs = 500.0;
    const double kRefusalMs = 3000.0;

    // Each type text carries its pattern in brackets, which PatternOf extracts. "All Files (*.*)"
    // lists every file.
    const char* const kImageTypes[] = { "Bitmap Images (*.bmp)", "Jpeg Images (*.jpg)", "Targa Images (*.tga)",
                                        "PNG Images (*.png)", "All Files (*.*)" };
    const char* const kCityTypes[] = { "Cogwyrm Online Cities (*.cty)", "All Files (*.*)" };
    const char* const kAllTypes[] = { "All Files (*.*)" };

    // Starting selections: image and city dialogs open on their All Files type (index 4 and 1),
    // and the folder list opens on item 1.
    float LastImageType() { return 4.0f; }
    float LastCityType() { return 1.0f; }
    float FirstType() { return 0.0f; }
    float GameFolder() { return 1.0f; }

    // The filesystem root, the game's folder and the home folder.
    void AddFolderItems(CGUI& gui, int slot)
    {
        // Items are added in DirectoryList order, so an item's index is its place in that list.
        const std::vector<std::string> folders = CFileBrowser::DirectoryList();
        for (size_t item = 0; item < folders.size(); ++item)
            gui.AddListItem(slot, static_cast<int>(item), folders[item].c_str());
        g_FileDialog = FileDialogState();   // a new dialog starts at the top of a fresh listing
    }

// Each dialog is 353 by 280 with six controls: the browser panel, the action button, Cancel, the
// name entry (opening as one space), the type list, and the folder list, whose items come from
// AddFolderItems.
#define FILE_DIALOG(id, title, button, action, types, count, chosen)                                            \
    { id, title, 353, 280, 2, 6,                                                                                 \
      { { kFileBrowserKind, "Dummy file browser", 0, 0, 0, 0, 0 },                                               \
        { kButton, button, 268, 217, 75, 0, action },                                                            \
        { kButton, "Cancel", 268, 245, 75, 0, MENU_ACTION_CLOSE_TOP_WINDOW },                                    \
        { kTextEntry, " ", 58, 215, 200, 0, 0 },                                                                 \
        { kDropDown, " ", 58, 245, 200, 0, 0, chosen, types, count, 2.0f },                                      \
        { kDropDown, " ", 57, 25, 260, 0, 0, GameFolder, nullptr, 0, 2.0f, AddFolderItems } } }

    // Searched by window id in FindFileDialogDeclaration.
    const WindowDecl kFileDialogs[] = {
        FILE_DIALOG(MENU_WINDOW_OPEN_IMAGE, "Open Image...", "Open", 0, kImageTypes, 5, LastImageType),
        FILE_DIALOG(MENU_WINDOW_OPEN_CITY, "Open City...", "Open", 0, kCityTypes, 2, LastCityType),
        FILE_DIALOG(MENU_WINDOW_OPEN_ENTITY_FILE, "Open Entity File...", "Open", MENU_ACTION_OPEN_ENTITY_FILE,
                    kAllTypes, 1, FirstType),
        FILE_DIALOG(MENU_WINDOW_SAVE_ENTITY_FILE, "Save Entity File...", "Save", MENU_ACTION_SAVE_ENTITY_FILE,
                    kAllTypes, 1, FirstType),
    };
#undef FILE_DIALOG

    // A half-open box: the left and top edges are inside, the right and bottom edges are not.
    bool Inside(float px, float py, float left, float top, float width, float height)
    {
        return px >= left && px < left + width && py >= top && py < top + height;
    }

    // The list's selection is a float. It is cut to an int and held within 0..kMaxControlItems-1
    // before it indexes items.
    int Chosen(const CGUIControl& list) { return std::clamp(static_cast<int>(list.selection), 0, kMaxControlItems - 1); }

    // Null when the slot is out of range or the window has too few controls; a negative index is
    // not checked.
    CGUIControl* ControlOf(CGUI& gui, int slot, int index)
    {
        if (slot < 0 || slot >= kMaxGUIWindows || index >= gui.windows[slot].controlCount)
            return nullptr;
        return &gui.windows[slot].controls[index];
    }

    int WindowAlpha(const CGUI& gui, int slot)
    {
        const bool editor = g_GUIFrameServices.m_pfnIsWorldEditorActive && g_GUIFrameServices.m_pfnIsWorldEditorActive();
        const bool top = gui.IsTopmostWindow(slot);
        // Windows are more transparent in the editor: 220 on top and 155 behind, against 245 and
        // 220 otherwise.
        return editor ? (top ? 220 : 155) : (top ? 245 : 220);
    }

    // The folder list's chosen item is the current folder; walking the tree
    // rewrites it in place.
    void SetFolder(CGUI& gui, int slot, const std::string& folder)
    {
        if (CGUIControl* list = ControlOf(gui, slot, kFileDialogFolderList))
            std::snprintf(list->items[Chosen(*list)], kGUITextLength, "%s", folder.c_str());
    }

    void StartOver(FileDialogState& d)
    {
        // Runs after any change of folder or type: no row is selected, a rescan happens on the
        // next pass, and the scroll returns to the top.
        d.selectedFileEntry = -1;
        d.rescanFiles = true;
        d.fileListScroll = 0;
    }

    void OpenFolderRow(CGUI& gui, int slot, const FileBrowserEntry& entry)
    {
        std::string next;
        // A path that is too long is refused with a message, and the folder stays as it was.
        if (!CFileBrowser::FolderAfterOpening(FileDialogFolder(gui, slot), entry.name, &next))
        {
            ShowScreenMessage("That folder's path is too long to open here!", kRefusalMs);
            return;
        }
        SetFolder(gui, slot, next);
        StartOver(g_FileDialog);
    }

    // A second click on a folder walks into it; a click on a file puts its
    // whole name into the name entry.
    void ClickRow(CGUI& gui, int slot, int row)
    {
        FileDialogState& d = g_FileDialog;
        // row is in range because it comes from RowAt over this same listing, in the same pass.
        const FileBrowserEntry entry = d.browser.Entries()[row];
        d.fileDialogWindow = slot;
        // A first click on a folder only selects it. A second click on the same row, at least 250
        // ms later, opens it. A click on a file always selects it and fills the name entry.
        if (row == d.selectedFileEntry && !entry.isFile)
        {
            OpenFolderRow(gui, slot, entry);
            return;
        }
        d.selectedFileEntry = row;
        if (CGUIControl* name = ControlOf(gui, slot, kFileDialogNameEntry); name && entry.isFile)
        {
            std::snprintf(name->text, kGUITextLength, "%s", entry.name.c_str());
            // The caret goes to the end of the name, capped where snprintf cut it.
            name->caret = static_cast<int32_t>(std::min<size_t>(entry.name.size(), kGUITextLength - 1));
        }
    }

    // An open type or folder list lies over the file list: its clicks are its own.
    bool AListIsOpen(CGUI& gui, int slot)
    {
        const CGUIControl* type = ControlOf(gui, slot, kFileDialogTypeList);
        const CGUIControl* folder = ControlOf(gui, slot, kFileDialogFolderList);
        // A state of 1 marks a drop-down as open here.
        return (type && type->state == 1) || (folder && folder->state == 1);
    }

    void RescanWhenAsked(CGUI& gui, int slot)
    {
        FileDialogState& d = g_FileDialog;
        const CGUIControl* type = ControlOf(gui, slot, kFileDialogTypeList);
        const CGUIControl* folder = ControlOf(gui, slot, kFileDialogFolderList);
        if (!type || !folder)
            return;
        // Choosing a new type or folder in a drop-down resets the selection and scroll, and forces
        // a rescan.
        if (Chosen(*type) != d.lastType || Chosen(*folder) != d.lastFolder)
        {
            d.lastType = Chosen(*type);
            d.lastFolder = Chosen(*folder);
            StartOver(d);
        }
        // rescanFiles is set only by StartOver and cleared here, so each request leads to exactly
        // one Rescan.
        if (!d.rescanFiles)
            return;
        d.rescanFiles = false;
        d.browser.Rescan(FileDialogFolder(gui, slot), type->items[Chosen(*type)]);
    }

    // The scroll range is 0..124-thumb, the same track ListOffset divides by.
    int MaxScroll() { return kFileScrollTrack - g_FileDialog.browser.ThumbLength(); }

    void StepArrows(float px, float py, float x, float y, double now)
    {
        FileDialogState& d = g_FileDialog;
        // While an arrow is held the list moves 2 px per 33 ms. The time is stamped only when an
        // arrow is hit, so a fresh press steps at once.
        if (now - d.lastArrowStep < kArrowStepMs)
            return;
        if (Inside(px, py, x + 327, y + 53, 16, 16))
            d.fileListScroll = std::max(0, d.fileListScroll - 2);
        else if (Inside(px, py, x + 327, y + 196, 16, 16))
            d.fileListScroll = std::min(MaxScroll(), d.fileListScroll + 2);
        else
            return;
        d.lastArrowStep = now;
    }

    void DragThumb(float py, bool held, float x, float y, float px)
    {
        FileDialogState& d = g_FileDialog;
        // The anchor keeps the grab point under the cursor. Grabbing 5 px into the thumb with the
        // cursor at y+100 gives scroll 100-5-71 = 24, clamped to the range.
        const float thumbTop = y + 71 + static_cast<float>(d.fileListScroll);
        if (!held)
        {
            // Releasing the button always ends a drag, even one that started elsewhere.
            d.scrollDragging = false;
            return;
        }
        if (!d.scrollDragging && Inside(px, py, x + 329, thumbTop, 12, static_cast<float>(d.browser.ThumbLength())))
        {
            d.scrollDragging = true;
            d.dragAnchor = py - thumbTop;
        }
        if (d.scrollDragging)
            d.fileListScroll = std::clamp(static_cast<int>(py - d.dragAnchor - (y + 71)), 0, MaxScroll());
    }

    void PressBack(CGUI& gui, int slot, double now)
    {
        FileDialogState& d = g_FileDialog;
        // Held on the back button, the dialog goes up one folder every 500 ms; the root stays the
        // root.
        if (now - d.lastBackPress < kBackPressMs)
            return;
        d.lastBackPress = now;
        d.backPressed = true;
        SetFolder(gui, slot, CFileBrowser::ParentOf(FileDialogFolder(gui, slot)));
        StartOver(d);
    }

    void FileBrowserInput(CGUI& gui, int slot, int, float x, float y)
    {
        FileDialogState& d = g_FileDialog;
        RescanWhenAsked(gui, slot);
        POINT cursor = { 0, 0 };
        if (g_GUIFrameServices.m_pfnGetCursor)
            g_GUIFrameServices.m_pfnGetCursor(&cursor);
        const float px = static_cast<float>(cursor.x), py = static_cast<float>(cursor.y);
        const bool held = g_GUIFrameServices.m_pfnIsLeftButtonHeld && g_GUIFrameServices.m_pfnIsLeftButtonHeld();
        const double now = GetTimerTime();
        // Cleared every pass, so the pressed look lasts only the pass in which PressBack acts.
        d.backPressed = false;
        const float offset = d.browser.ListOffset(d.fileListScroll);
        // Row clicks are ignored while the thumb is dragged, while a drop-down covers the list,
        // and within 250 ms of the last click. RowAt gets the cursor relative to the panel's
        // corner.
        if (held && !d.scrollDragging && !AListIsOpen(gui, slot) && now - d.lastListClick >= kListClickMs)
        {
            const int row = d.browser.RowAt(px - x, py - y, offset);
            if (row >= 0)
            {
                d.lastListClick = now;
                ClickRow(gui, slot, row);
            }
        }
        if (held)
            StepArrows(px, py, x, y, now);
        if (held && Inside(px, py, x + 320, y + 27, 24, 24))
            PressBack(gui, slot, now);
        DragThumb(py, held, x, y, px);
        // The second rescan picks up folder changes made by this pass's clicks, so the listing is
        // already new when it is drawn.
        RescanWhenAsked(gui, slot);
    }

    // Rows are drawn where they show: from the list's top edge to its bottom.
    bool RowShows(float r, float y) { return r >= y + 55 && r <= y + 216; }

    // Draws the list background, the header bar with separators at the Size and Type columns, the
    // scroll bar and a three-box thumb, and the back button, which is shifted 2 px and darkened
    // while pressed. Row icons and the selection highlight are drawn in the list box.
    void FileBrowserSprites(CGUI& gui, int slot, int, float x, float y)
    {
        const FileDialogState& d = g_FileDialog;
        const int A = WindowAlpha(gui, slot);
        const float scroll = static_cast<float>(d.fileListScroll);
        const float thumb = static_cast<float>(d.browser.ThumbLength());
        HUDBox(x + 9, y + 55, 335, 160, D3DCOLOR_ARGB(A, 45, 45, 45));
        HUDBox(x + 9, y + 55, 335, 12, D3DCOLOR_ARGB(A, 105, 105, 105));
        HUDBox(x + 181, y + 55, 1, 12, D3DCOLOR_ARGB(A, 10, 10, 10));
        HUDBox(x + 241, y + 55, 1, 12, D3DCOLOR_ARGB(A, 10, 10, 10));
        HUDPicture(gui.textures[kScrollBarPicture], x + 328, y + 54, 1, 1, D3DCOLOR_ARGB(A, 255, 255, 255));
        HUDBox(x + 329, y + 71 + scroll, 11, thumb, D3DCOLOR_ARGB(A, 150, 150, 150));
        HUDBox(x + 331, y + 73 + scroll, 11, thumb, D3DCOLOR_ARGB(A, 80, 80, 80));
        HUDBox(x + 330, y + 72 + scroll, 11, thumb, D3DCOLOR_ARGB(A, 120, 120, 120));
        if (d.backPressed)
            HUDPicture(gui.textures[kBackButtonPicture], x + 322, y + 29, 1, 1, D3DCOLOR_ARGB(A, 128, 128, 128));
        else
            HUDPicture(gui.textures[kBackButtonPicture], x + 320, y + 27, 1, 1, D3DCOLOR_ARGB(A, 255, 255, 255));
        ClipBox clip(x + 8, y + 66, 319, 150);
        const float offset = d.browser.ListOffset(d.fileListScroll);
        const std::vector<FileBrowserEntry>& entries = d.browser.Entries();
        for (size_t i = 0; i < entries.size(); ++i)
        {
            // Text lines sit 3 px below RowAt's rows (73 against 70), so drawing at r - 3 lines
            // the highlight and icon up with the click area.
            const float r = y + 73 + kFileRowHeight * static_cast<float>(i) + offset;
            if (!RowShows(r, y))
                continue;
            if (static_cast<int>(i) == d.selectedFileEntry)
                HUDBox(x + 12, r - 3, 317, 16, D3DCOLOR_ARGB(A, 160, 25, 25));
            HUDPicture(gui.textures[entries[i].isFile ? kFilePicture : kFolderPicture], x + 12, r - 3, 1, 1,
                       D3DCOLOR_ARGB(A, 255, 255, 255));
        }
    }

    // Draws the captions and column headings, then each shown row: its name cut to 31 characters,
    // and for files the size in kB of 1000 bytes, rounded down, so files under 1000 bytes show "0
    // kB".
    void FileBrowserTexts(CGUI& gui, int, int, float x, float y)
    {
        const FileDialogState& d = g_FileDialog;
        const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);
        const D3DCOLOR grey = D3DCOLOR_ARGB(255, 230, 230, 230);
        const D3DCOLOR black = D3DCOLOR_ARGB(255, 0, 0, 0);
        HUDText(g_Engine.m_D3D.m_pFont, x + 15, y + 31, white, "Look In:");
        HUDText(g_Engine.m_D3D.m_pFont, x + 8, y + 222, grey, "File Name:");
        HUDText(g_Engine.m_D3D.m_pFont, x + 8, y + 250, grey, "File Type:");
        HUDShadowedText(gui.titleFont, x + 11, y + 55, black, white, "Name");
        HUDShadowedText(gui.titleFont, x + 184, y + 55, black, grey, "Size");
        HUDShadowedText(gui.titleFont, x + 244, y + 55, black, grey, "Type");
        ClipBox clip(x + 8, y + 66, 319, 150);
        const float offset = d.browser.ListOffset(d.fileListScroll);
        const std::vector<FileBrowserEntry>& entries = d.browser.Entries();
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const float r = y + 73 + kFileRowHeight * static_cast<float>(i) + offset;
            if (!RowShows(r, y))
                continue;
            HUDText(gui.titleFont, x + 32, r, white, CFileBrowser::ShownName(entries[i].name).c_str());
            if (!entries[i].isFile)
            {
                HUDText(gui.titleFont, x + 248, r, white, "File Folder");
                continue;
            }
            char size[32];
            std::snprintf(size, sizeof size, "%llu kB", static_cast<unsigned long long>(entries[i].size / 1000));
            HUDText(gui.titleFont, x + 185, r, white, size);
            HUDText(gui.titleFont, x + 248, r, white, "File");
        }
    }
}

// The single panel that connects kFileBrowserKind controls to the input, sprite and text functions
// above.
const MenuPanel kFileDialogPanels[] = {
    { kFileBrowserKind, &FileBrowserInput, &FileBrowserSprites, &FileBrowserTexts },
};
const int kFileDialogPanelCount = 1;

const WindowDecl* FindFileDialogDeclaration(int windowId)
{
    for (const WindowDecl& window : kFileDialogs)
        if (window.id == windowId)
            return &window;
    // nullptr for any id that is not one of the four dialogs.
    return nullptr;
}

std::string FileDialogFolder(const CGUI& gui, int slot)
{
    // "/" when the slot or its folder list is missing. Otherwise it is the chosen item's text,
    // which SetFolder rewrites as the tree is walked.
    if (slot < 0 || slot >= kMaxGUIWindows || kFileDialogFolderList >= gui.windows[slot].controlCount)
        return "/";
    const CGUIControl& list = gui.windows[slot].controls[kFileDialogFolderList];
    return list.items[Chosen(list)];
}

bool FileDialogChosenPath(const CGUI& gui, int slot, std::string* path)
{
    // Example: an entry holding " map.cty" in folder "/home/u" gives "/home/u/map.cty". A refusal
    // shows on screen as well as in the console line from BuildChosenPath.
    if (slot < 0 || slot >= kMaxGUIWindows || kFileDialogNameEntry >= gui.windows[slot].controlCount)
        return false;
    std::string name = gui.windows[slot].controls[kFileDialogNameEntry].text;
    // The entry opens holding one space: a name is what is left of it.
    const size_t first = name.find_first_not_of(' ');
    // An entry holding only spaces becomes an empty name and is refused.
    name = first == std::string::npos ? std::string() : name.substr(first);
    if (CFileBrowser::BuildChosenPath(FileDialogFolder(gui, slot), name, path))
        return true;
    ShowScreenMessage(name.empty() ? "Type or choose a file name first!" : "That file name is too long here!",
                      kRefusalMs);
    return false;
}
