#include "city/RoadSystem.h"

