#pragma once

#include "SkinArtwork.h"

#include <memory>
#include <vector>

// Every skin the program ships: the built-in one and the five skin files.
std::vector<std::unique_ptr<SkinArtwork>> allSkins();
