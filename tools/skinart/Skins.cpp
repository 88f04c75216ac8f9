#include "Skins.h"

#include "BuiltinSkin.h"
#include "ClassicDefaultSkin.h"
#include "CrystalBlueSkin.h"
#include "CuteAppleSkin.h"
#include "SimpleLifeSkin.h"
#include "SpeedExpressSkin.h"

std::vector<std::unique_ptr<SkinArtwork>> allSkins()
{
    std::vector<std::unique_ptr<SkinArtwork>> skins;
    skins.push_back(std::make_unique<BuiltinSkin>());
    skins.push_back(std::make_unique<SpeedExpressSkin>());
    skins.push_back(std::make_unique<SimpleLifeSkin>());
    skins.push_back(std::make_unique<CuteAppleSkin>());
    skins.push_back(std::make_unique<ClassicDefaultSkin>());
    skins.push_back(std::make_unique<CrystalBlueSkin>());
    return skins;
}
