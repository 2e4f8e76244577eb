#include "city/ProceduralBuildings.h"

