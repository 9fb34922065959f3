// bots/Flags.h: the flag pictures, indexed by country code (picture i shows country i).
#pragma once

#include "engine/ui.h"

#include <vector>

class Flags {
public:
    Flags() = default;
    explicit Flags(std::vector<engine::Sprite> flags)
        : _Flags(std::move(flags)) {}
    const engine::Sprite& GetFlag(int item_level) const { return _Flags[static_cast<size_t>(item_level)]; }
    int GetCount() const { return static_cast<int>(_Flags.size()); }

private:
    std::vector<engine::Sprite> _Flags;
};
