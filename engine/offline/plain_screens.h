// engine/offline/plain_screens.h: the offline screens' plain look, used when the program gives none: a dark
// clip with a shrinking ring and the seconds left, and a card of leaderboard rows over the run history.
// Numbers, the titles and modes the game gave and a cross on the close buttons; no words of its own.
#pragma once

#include "engine/services.h"

namespace engine::offline {

class PlainScreens final : public ServiceScreens {
public:
    RewardedClipScreen BuildRewardedClip(GameObject& canvas, float lengthSeconds) override;
    Ref<Button> BuildLeaderboards(GameObject& canvas, std::span<const LeaderboardRow> rows,
                                  std::span<const RunRow> runs) override;
};

} // namespace engine::offline
