// app/Replay.cpp: the recorder and the replay.
#include "Replay.h"

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/ui.h"

#include "ScenarioDriver.h"
#include "StateReport.h"
#include "StopSignals.h"
#include "WindowRun.h"

#include <bit>
#include <cmath>
#include <iostream>

namespace {

using namespace recording;

// Writes a run to a text file while it is played, and plays such a file back to check that the
// game reaches the same states. Both sides are taps on the game: BeforeFrame settles what the
// coming frame receives, and AfterFrame counts the frame and digests the state. The two must
// number frames alike, since an entry is stamped with the frames finished before it and is fed
// when the replay has finished as many. RunReplay reads the file, builds the game from it and
// steps frames until the recorded count, a stop signal or the first difference; only a run that
// got through has its end state compared.
bool SameBits(float a, float b) {
    // Compares bits because == treats 0.0 and -0.0 as equal, which would keep such a change out of
    // the recording, and treats a NaN as different from itself, which would write it again every
    // frame.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool SameBits(const std::optional<glm::vec2>& a, const std::optional<glm::vec2>& b) {
    // Gaining or losing the value is a change in itself, whatever the coordinates were.
    if (a.has_value() != b.has_value()) {
        return false;
    }
    // Both are set or both are empty here, so testing a alone is enough before reading the two.
    return !a || (SameBits(a->x, b->x) && SameBits(a->y, b->y));
}

std::string HashText(uint64_t hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the right, lowest four bits first, so leading zeros stay: 0x1f becomes fourteen
    // zeros followed by "1f".
    for (int i = 15; i >= 0; --i) {
        text[static_cast<size_t>(i)] = kDigits[hash & 0xF];
        hash >>= 4;
    }
    return text;
}

// Does a recorded scenario action; an error text when the game cannot take it (it has gone another way).
std::optional<std::string> Apply(Game& game, const std::vector<std::string>& words) {
    engine::SceneRuntime& runtime = game.runtime();
    // The words are indexed and converted without further checks, so an action must arrive with
    // its verb and all its arguments; stof and stoi throw on text that is not a number.
    const std::string& verb = words[0];
    if (verb == "press") {
        std::string detail;
        const engine::PressResult result = runtime.Get<engine::UiSystem>().PressButton(words[1], &detail);
        // Only a real click counts. Any other result means the game is no longer where it was when
        // the press was recorded.
        if (result == engine::PressResult::Clicked) {
            return std::nullopt;
        }
        return "the recorded press of \"" + words[1] + "\" cannot be done: " +
               (result == engine::PressResult::NotFound          ? std::string("there is no such button")
                : result == engine::PressResult::Inactive        ? std::string("it is not active")
                : result == engine::PressResult::NotInteractable ? std::string("it is not interactable")
                                                                 : detail);
    }
    if (verb == "place") {
        // The same lookup as the scenario's place command, so "player", "#TAG" and "bot:N" resolve
        // by the same rules in both.
        engine::GameObject* target = FindScenarioTarget(runtime.scene, words[1]);
        if (!target) {
            return "the recorded place of \"" + words[1] + "\" finds no such object";
        }
        target->transform().SetPosition(
            glm::vec3(std::stof(words[2]), std::stof(words[3]), std::stof(words[4])));
        return std::nullopt;
    }
    if (verb == "pref") {
        if (words[1] == "int") {
            engine::PlayerPrefs::SetInt(words[2], static_cast<int32_t>(std::stol(words[3])));
        } else if (words[1] == "string") {
            engine::PlayerPrefs::SetString(words[2], words[3]);
        } else {
            // Neither int nor string, so this is the delete form, which carries a key and no
            // value.
            engine::PlayerPrefs::DeleteKey(words[2]);
        }
        return std::nullopt;
    }
    // load: the reader let nothing else through.
    const int scene = std::stoi(words[1]);
    if (!runtime.HasScene(scene)) {
        return "the recorded load of scene " + words[1] + " finds no such scene";
    }
    runtime.LoadScene(scene);
    return std::nullopt;
}

// Walks the entries once, front to back, with mNext as the cursor and mDone as the number of
// frames played; this works because entry frames never decrease. The first failure is latched in
// mFailed, after which nothing more is fed or compared. It holds references only, so the game, the
// recording and the stream must outlive it.
class Replayer final : public FrameTap {
public:
    Replayer(Game& game, const Recording& recording, std::ostream& out)
        : mGame(game)
        , mRecording(recording)
        , mOut(out) {}

    bool failed() const { return mFailed; }

    void BeforeFrame(float& seconds) override {
        engine::SceneRuntime& runtime = mGame.runtime();
        engine::Input& input = runtime.input;
        input.BeginFrame();
        // Takes every entry stamped with the frames played so far: an entry at 60 is fed before
        // the 61st frame runs. A check at 60 is normally gone by then, taken by AfterFrame.
        while (!mFailed && mNext < mRecording.entries.size() && mRecording.entries[mNext].frame == mDone) {
            Feed(mRecording.entries[mNext++].event);
        }
        // Replaces the caller's frame time. It is set after the feed, so a dt entry already holds
        // for the frame it precedes, and then for later frames until the next one.
        seconds = mDt;
    }

    void AfterFrame() override {
        // Counted before the lookup below, because a check at F describes the state once F frames
        // are done.
        ++mDone;
        const StateDigest digest = DigestState(mGame.runtime());
        // Kept for each frame, checked or not, so that a failing check can point back to the frame
        // where the states parted.
        mBits.push_back(digest.FrameBits());
        // A check taken after this frame comes first among the entries at this frame number.
        if (!mFailed && mNext < mRecording.entries.size() && mRecording.entries[mNext].frame == mDone) {
            if (const auto* check = std::get_if<Check>(&mRecording.entries[mNext].event)) {
                // Stepping past the check here keeps it out of Feed, which reports any check it
                // meets as a failure.
                ++mNext;
                Compare(check->digest, digest, &check->frameBits, false);
                // Clearing the bits and moving mLastCheck belong together: mBits[i] is always the
                // frame mLastCheck + i + 1.
                mBits.clear();
                mLastCheck = mDone;
            }
        }
    }

    // After the last frame: the actions taken after it, then the end state.
    void Finish() {
        // Entries stamped with the final frame count have no later BeforeFrame to feed them, yet
        // they can change the state that the end line describes.
        while (!mFailed && mNext < mRecording.entries.size()) {
            Feed(mRecording.entries[mNext++].event);
        }
        if (!mFailed) {
            // There are no per-frame bits to pass for the end, so a difference found here is
            // reported at the last frame played.
            Compare(mRecording.end, DigestState(mGame.runtime()), nullptr, true);
        }
    }

private:
    void Feed(const Event& event) {
        engine::SceneRuntime& runtime = mGame.runtime();
        engine::Input& input = runtime.input;
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, FrameTime>) {
                    // Only stored here; BeforeFrame hands it to the game once all entries of the
                    // frame are fed.
                    mDt = e.seconds;
                } else if constexpr (std::is_same_v<T, ScreenSize>) {
                    runtime.Get<engine::Screen>().SetSize(e.width, e.height);
                } else if constexpr (std::is_same_v<T, Pause>) {
                    runtime.SetApplicationPaused(e.paused);
                } else if constexpr (std::is_same_v<T, ScriptedStick>) {
                    if (e.value) {
                        input.SetScriptedStick(*e.value);
                    } else {
                        input.ClearScriptedStick();
                    }
                } else if constexpr (std::is_same_v<T, PadStick>) {
                    input.SetGamepadStick(e.value);
                } else if constexpr (std::is_same_v<T, Hover>) {
                    input.SetHoverPosition(e.position);
                } else if constexpr (std::is_same_v<T, KeyPress>) {
                    input.PushKey(e.event.key, e.event.down, e.event.repeat);
                } else if constexpr (std::is_same_v<T, Pointer>) {
                    input.PushPointer(e.event);
                } else if constexpr (std::is_same_v<T, TypedText>) {
                    input.PushText(e.utf8);
                } else if constexpr (std::is_same_v<T, recording::Action>) {
                    // Actions are carried out in file order among the other entries. One that
                    // fails is reported against the frame about to run: with 59 frames played,
                    // that is frame 60.
                    if (auto problem = Apply(mGame, e.words)) {
                        Fail(*problem, mDone + 1, "actions", {});
                    }
                } else if constexpr (std::is_same_v<T, recording::Check>) {
                    // A check among the events of a frame means frames are missing before it.
                    Fail("the recording checks the state at frame " + std::to_string(mDone) +
                             " where no frame ended",
                         mDone, "frames", {});
                }
            },
            event);
    }

    void Compare(const StateDigest& recorded, const StateDigest& actual, const std::vector<uint16_t>* bits,
                 bool end) {
        // The full hash alone decides. The parts and the 16-bit values only help to describe a
        // difference.
        if (recorded.hash == actual.hash) {
            nlohmann::ordered_json line = nlohmann::ordered_json::object();
            line["frame"] = mDone;
            line["hash"] = HashText(actual.hash);
            if (end) {
                line["end"] = true;
            }
            mOut << JsonLine(line) << std::endl;
            return;
        }
        // The first frame whose 16 bits differ started it; if none did, the check's own frame.
        int64_t first = mDone;
        // Null for the end state. Otherwise the loop stops at the shorter of the two lists, so a
        // recording with too few or too many values is never read past its end.
        if (bits) {
            for (size_t i = 0; i < bits->size() && i < mBits.size(); ++i) {
                if ((*bits)[i] != mBits[i]) {
                    // With the last check at frame 60 and the first mismatch at index 4, this
                    // gives 60 + 4 + 1 = 65.
                    first = mLastCheck + static_cast<int64_t>(i) + 1;
                    break;
                }
            }
        }
        const std::vector<std::string> parts = DifferingParts(recorded, actual);
        Fail("the state differs from the recording from frame " + std::to_string(first) +
                 " on (checked at frame " + std::to_string(mDone) + "): " + DescribeDifference(parts),
             first, DescribeDifference(parts), parts);
    }

    void Fail(const std::string& message, int64_t frame, const std::string& field,
              const std::vector<std::string>& parts) {
        // Keeps the output to one error line, the earliest, since later failures tend to follow
        // from it.
        if (mFailed) {
            return;
        }
        mFailed = true;
        nlohmann::ordered_json line = nlohmann::ordered_json::object();
        line["error"] = message;
        line["frame"] = frame;
        line["field"] = field;
        line["parts"] = parts;
        mOut << JsonLine(line) << std::endl;
    }

    Game& mGame;
    const Recording& mRecording;
    std::ostream& mOut;
    size_t mNext = 0;
    int64_t mDone = 0;
    int64_t mLastCheck = 0;
    // Holds until the first dt entry is fed. The recorder writes one before its first frame.
    float mDt = Game::kHeadlessFrameSeconds;
    std::vector<uint16_t> mBits;
    bool mFailed = false;
};

} // namespace

// ------------------------------------------------------------------------------------------------ Recorder

std::unique_ptr<Recorder> Recorder::Open(Game& game, const std::filesystem::path& file, std::string& error) {
    // Binary mode keeps '\n' as one byte on every platform, and trunc replaces an existing file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write the recording " + file.string();
        return nullptr;
    }
    out << Header(BuildId(), game.seed(), game.firstScene(), game.startPrefs(), ServiceSettings::Current());
    // Flushed before the test below, so that a failure to write shows up here, where it can still
    // be returned to the caller, and not only at some later event.
    out.flush();
    if (!out) {
        error = "cannot write the recording " + file.string();
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<Recorder>(new Recorder(game, std::move(out)));
}

Recorder::Recorder(Game& game, std::ofstream file)
    : mGame(game)
    , mFile(std::move(file)) {}

Recorder::~Recorder() {
    // This digests the game's state if Finish has not run yet, so the recorder must be destroyed
    // before the game.
    Finish();
}

void Recorder::Write(Event event) {
    // Stamped with the frames finished so far: what is written before the 61st frame carries 60.
    mFile << Line(Entry{mFrames, std::move(event)}) << '\n';
    // Logged once. A stream that has failed ignores further output, so later calls write nothing.
    if (!mFile && !mWriteFailed) {
        mWriteFailed = true;
        engine::Log::Write("recording: the file could not be written; the rest of this run is not recorded");
    }
}

void Recorder::BeforeFrame(float& seconds) {
    engine::SceneRuntime& runtime = mGame.runtime();
    const engine::Input& input = runtime.input;
    const engine::Screen& screen = runtime.Get<engine::Screen>();
    // mDt and mSize start empty, so the first frame always writes both. The pause, sticks and
    // hover start at neutral values and are written only once they differ from them.
    if (!mDt || !SameBits(*mDt, seconds)) {
        mDt = seconds;
        Write(FrameTime{seconds});
    }
    if (!mSize || mSize->width != screen.width() || mSize->height != screen.height()) {
        mSize = ScreenSize{screen.width(), screen.height()};
        Write(*mSize);
    }
    if (runtime.applicationPaused() != mPaused) {
        mPaused = runtime.applicationPaused();
        Write(Pause{mPaused});
    }
    if (!SameBits(input.scriptedStick(), mStick)) {
        mStick = input.scriptedStick();
        Write(ScriptedStick{mStick});
    }
    // Wrapped in optionals to use the overload that compares both coordinates by their bits.
    if (!SameBits(std::optional<glm::vec2>(input.gamepadStick()), std::optional<glm::vec2>(mPad))) {
        mPad = input.gamepadStick();
        Write(PadStick{mPad});
    }
    if (!SameBits(input.hoverPosition(), mHover)) {
        mHover = input.hoverPosition();
        Write(Hover{mHover});
    }
    // Events are not compared with the last frame's, since each one counts: two equal key events
    // give two lines.
    for (const engine::KeyEvent& key : input.keyEvents()) {
        Write(KeyPress{key});
    }
    for (const engine::PointerEvent& pointer : input.pointerEvents()) {
        Write(Pointer{pointer});
    }
    if (!input.textInput().empty()) {
        Write(TypedText{std::string(input.textInput())});
    }
}

void Recorder::AfterFrame() {
    // Counted first, so the check below carries the number of the frame just finished.
    ++mFrames;
    mSeconds += static_cast<double>(mDt.value_or(Game::kHeadlessFrameSeconds));
    const StateDigest digest = DigestState(mGame.runtime());
    mFrameBits.push_back(digest.FrameBits());
    if (mSeconds >= mNextCheck) {
        // Example: with frames of 0.3 s the sum first passes 1 after frame 4, at about 1.2, and
        // the next check is due at 2, after frame 7. One frame of 3.5 s gives a single check, not
        // three.
        mNextCheck = std::floor(mSeconds) + 1.0;
        Write(Check{digest, std::move(mFrameBits)});
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
        // next frame adds to it.
        mFrameBits.clear();
        mFile.flush(); // a run that crashes still leaves what it played
    }
}

void Recorder::Action(const std::vector<std::string>& words) {
    // An action between frames 60 and 61 is written at 60, ahead of the input BeforeFrame then
    // adds at 60. The type is qualified because Action alone names this method here.
    Write(recording::Action{words});
}

void Recorder::Finish() {
    // The destructor calls this too; without the guard an explicit call would lead to a second end
    // line.
    if (mFinished) {
        return;
    }
    mFinished = true;
    mFile << EndLine(mFrames, DigestState(mGame.runtime())) << '\n';
    mFile.flush();
    if (!mFile) {
        engine::Log::Write("recording: the file could not be written to its end");
    }
}

// ------------------------------------------------------------------------------------------------ Replay

int RunReplay(const std::filesystem::path& file, bool inWindow, std::optional<WindowSize> windowSize,
              std::ostream& out) {
    std::string error;
    const std::optional<Recording> recording = Read(file, error);
    if (!recording) {
        std::cerr << "spritzel: " << error << "\n";
        return kReplayBadFile;
    }
    // Only logged, because another build may still reach the same states; the hashes decide.
    if (recording->build != BuildId()) {
        engine::Log::Line("replay: recorded by build ", recording->build, ", played by build ", BuildId());
    }
    CommandLine options;
    options.seed = recording->seed;
    options.headless = !inWindow;
    Game game(options, recording->scene, &recording->prefs, &recording->services);
    // Reported as a difference and not as a bad file: the recording was read well, but this build
    // cannot start where it starts.
    if (game.firstScene() != recording->scene) {
        std::cerr << "spritzel: " << file.string() << ": the recording starts in scene " << recording->scene
                  << ", which this build does not have\n";
        return kReplayDiffers;
    }
    Replayer replayer(game, *recording, out);
    // Must be in place before the first frame, as the replayer counts frames by its own callbacks.
    game.AddTap(&replayer);
    std::unique_ptr<WindowSession> window;
    if (inWindow) {
        window = WindowSession::Open(game, true, windowSize, error);
        if (!window) {
            std::cerr << "spritzel: a replay without --headless plays in a window, and none could be opened: "
                      << error << "\n";
            return EXIT_FAILURE;
        }
        window->IgnoreDeviceInput();
    } else {
        CatchStopSignals();
    }
    for (int64_t frame = 0; frame < recording->frames && !replayer.failed() && StopSignal() == 0; ++frame) {
        if (!window) {
            // The time passed here is only a placeholder; Replayer::BeforeFrame overwrites it with
            // the recorded one.
            game.Frame(Game::kHeadlessFrameSeconds);
        } else if (!window->Step(Game::kHeadlessFrameSeconds) && !game.runtime().quitRequested()) {
            // Reached only when Step fails without the game itself having asked to quit, so a quit
            // that belongs to the run does not count as a closed window.
            std::cerr << "spritzel: the replay's window was closed at frame " << frame << "\n";
            return EXIT_FAILURE;
        }
    }
    if (StopSignal() != 0) {
        // The usual shell status for a run ended by a signal, such as 130 for signal 2. The end
        // state is not compared, as the run was cut short.
        return 128 + StopSignal();
    }
    if (!replayer.failed()) {
        // This can fail as well, so the status below asks failed() again.
        replayer.Finish();
    }
    game.RemoveTap(&replayer);
    return replayer.failed() ? kReplayDiffers : EXIT_SUCCESS;
}
