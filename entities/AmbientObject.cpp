#include "entities/AmbientObject.h"


// An ambient object has no field that anything in the game reads or writes:
// making and destroying one has nothing to do.
AmbientObject::AmbientObject() = default;

AmbientObject::~AmbientObject() = default;
