// game/PlatformMatch.h: what the falling tiles of a platforms arena need from that arena's match
// controller: whether the fight is running, and the call that withdraws the bots' patrol points from the
// tile about to fall. The controller (GameManager2) registers itself as the Instance while it lives.
#pragma once

class PlatformMatch {
public:
    static inline PlatformMatch* Instance = nullptr;

    virtual ~PlatformMatch() = default;
    virtual bool IsPlaying() const = 0;
    // A tile warns: the last five patrol points go out of play. The index is the tile's own.
    virtual void SetPoints(int destroyIndex) = 0;
};
