#include "ui/EditorObjectBrowser.h"


EditorObjectSelection g_EditorObjectSelection;
