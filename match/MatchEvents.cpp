// match/MatchEvents.cpp: the match's analytics events.
#include "match/MatchEvents.h"

#include "engine/scene_runtime.h"

#include "match/GameManager.h"
#include "services/AnalyticsControl.h"
#include "services/MyLeaderboard.h"

#include <cmath>

// Any value other than 2 counts as classic, the same split GameWinTimer uses for the stored level.
template <class Family>
const char* MatchEvents<Family>::Mode() const {
    return match.classicOrSurvive == 2 ? "survive" : "classic";
}

// The keys and the type held by each value are fixed here. Fill and Result look keys up without
// checking for a miss, so a key renamed here must be renamed there too.
template <class Family>
MatchEvents<Family>::MatchEvents(GameManagerT<Family>& match)
    : match(match)
    , mParams{{"level", int64_t{0}}, {"mode", std::string()}}
    , mResultParams{
          {"level", int64_t{0}}, {"mode", std::string()}, {"duration", int64_t{0}}, {"kills", int64_t{0}}} {}

template <class Family>
const engine::EventParams& MatchEvents<Family>::Fill(engine::EventParams& params) const {
    params.find("level")->second = int64_t{match.LEVEL};
    std::get<std::string>(params.find("mode")->second).assign(Mode());
    return params;
}

template <class Family>
void MatchEvents<Family>::Started() {
    startedAt = match.runtime().time.timeAsDouble();
    running = true;
    AnalyticsControl::LogEvent("matchStarted", Params());
}

// The first result after Started wins: running drops at once, and later calls return without
// logging or filing a run.
template <class Family>
void MatchEvents<Family>::Result(const char* event) {
    if (!running) {
        return;
    }
    running = false;
    engine::EventParams& params = mResultParams;
    Fill(params);
    // Whole seconds of play: enough for a funnel, and the same in every run of a seeded script.
    params.find("duration")->second = int64_t{std::lround(match.runtime().time.timeAsDouble() - startedAt)};
    params.find("kills")->second = int64_t{match.killCount};
    AnalyticsControl::LogEvent(event, params);
    MyLeaderboard::RecordRun(match.LEVEL, Mode(), match.killCount);
}

template <class Family>
void MatchEvents<Family>::Won() {
    Result("matchWon");
}

template <class Family>
void MatchEvents<Family>::Lost() {
    Result("matchLost");
}

// After a loss is filed dead stays true, and Result ignores the repeat. A player still standing
// who leaves files nothing here.
template <class Family>
void MatchEvents<Family>::Leaving() {
    if (match.dead) {
        Lost();
    }
}

template <class Family>
void MatchEvents<Family>::RevivalOffered() {
    AnalyticsControl::LogEvent("revivalOffered", Params());
}

template <class Family>
void MatchEvents<Family>::RevivalTaken() {
    AnalyticsControl::LogEvent("revivalTaken", Params());
}

template <class Family>
void MatchEvents<Family>::MadnessUsed() {
    AnalyticsControl::LogEvent("madnessUsed", Params());
}

template class MatchEvents<Family0>;
template class MatchEvents<Family1>;
template class MatchEvents<Family2>;
