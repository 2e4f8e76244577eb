#include "editor/WorldEditor.h"

uint8_t g_WorldEditorActive = 0;
