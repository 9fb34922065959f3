// content/Assets.h: where the game's data files are, and the data every arena shares, loaded once.
#pragma once

#include <filesystem>

class Flags;
class Name_Gender_Flag;

namespace content {

// $SPRITZEL_ASSETS_DIR if set, else "assets" beside the program, else the source tree's assets.
std::filesystem::path AssetsDir();

// The identity table (assets/identities.json), loaded and checked on first use; null after logging
// its errors when the file is unusable.
const Name_Gender_Flag* Identities();
// The flag pictures in country-code order.
const Flags& FlagPictures();

} // namespace content
