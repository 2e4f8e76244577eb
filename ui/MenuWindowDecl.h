// ui/MenuWindowDecl.h
//
// The form in which the window builder (ui/MenuWindowBuilder.cpp) declares a
// window: its number, title, size, frame style and controls in append order,
// each control with its kind, text, place, width, state and action, and the
// initial value it takes from the settings when the window is built. The
// online windows keep their declarations in a table of their own
// (ui/OnlineMenuWindows.cpp), which the builder asks after its own.
#pragma once

class CGUI;

const int kMaxDeclaredControls = 22;   // "Pathfinding Tool" has the most
const int kScreenSized = -1;           // a width or height that is the display mode's
const int kDealershipWindow = -2;      // two thirds of the display mode's, truncated

// The basic control kinds as declared, a button's disabled state and the
// fixed starting values a declaration names.
namespace decl
{
    const int kButton = 0;
    const int kCheckBox = 1;
    const int kTextEntry = 2;
    const int kDropDown = 3;
    const int kSlider = 4;
    const int kDisabled = 2;   // drawn, not clickable

    inline float FirstItem() { return 0.0f; }
    inline float SecondItem() { return 1.0f; }
    inline float Half() { return 0.5f; }
}

struct ControlDecl
{
    int         kind;
    const char* text;
    float       x, y;
    int         width;
    int         state;
    int         action;   // a button's action, 0 = none
    // A slider's position, a list's selected item or a check box's
    // state, read from the settings when the window is built.
    float (*initial)() = nullptr;
    const char* const* items = nullptr;   // a drop-down list's items
    int         itemCount = 0;
    float       extra = 0.0f;             // a list's stored extra number
    void (*addItems)(CGUI& gui, int slot) = nullptr;   // items made when built
};

struct WindowDecl
{
    int         id;
    const char* title;
    int         width, height;
    int         frameStyle;
    int         controlCount;
    ControlDecl controls[kMaxDeclaredControls];
    const char* (*titleOf)() = nullptr;              // a title that follows a flag, in place of title
    void (*extraStep)(CGUI& gui, int slot) = nullptr;   // run after the controls are added
};

// The online windows' declaration of a number; null when they have none.
const WindowDecl* FindOnlineWindowDeclaration(int windowId);
// The declaration of the game's other windows (the shops, the round-over
// screens, the lobby, the file dialogs, the account pages, the physics
// editor, the rating and the army builder); null when they have none
// (ui/MenuOtherWindows.cpp).
const WindowDecl* FindOtherWindowDeclaration(int windowId);
// The world editor's tool windows' declaration of a number (66 to 85); null
// when they have none (ui/EditorMenuWindows.cpp).
const WindowDecl* FindEditorWindowDeclaration(int windowId);
// A slider's opening position for a value of the range minimum..maximum,
// held to 0..1 (0 for a value that is not a number).
float EditorSliderPosition(float value, float minimum, float maximum);
