/*
 * Starts a new record with five zeros in Fruits, ready to be filled by index.
 */
#include "levels/Map.h"

Map::Map() : Fruits(5, 0) {}
