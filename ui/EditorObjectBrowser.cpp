#include "ui/EditorObjectBrowser.h"

