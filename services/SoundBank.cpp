// services/SoundBank.cpp: the recipes: tones, noise and envelopes for the effects, and two looping tunes.
#include "services/SoundBank.h"

#include "engine/assert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace sound_bank {

namespace {

using engine::AudioBus;
using Samples = std::vector<float>;

// Synthesises the game's sounds as sample buffers, with no audio files. The two Add functions mix
// a pitched tone or filtered noise into a growing buffer; short recipes layer such calls, and
// Music does the same over eight bars. Clip then scales each finished buffer to a common peak and
// wraps it, so levels inside a recipe only set the balance between its layers. Clips runs the
// whole synthesis once and keeps the result, while For and TrackClip tell which clip belongs to a
// cue or track.
constexpr float kPi = 3.14159265358979f;
constexpr float kRate = static_cast<float>(kSampleRate);

// For indexes this table by the enum's value, so the rows must stand in the enum's order. The clip
// name in a row is also the name Make gives the synthesised clip.
constexpr std::array<CueSound, kCueCount> kCues{{
    {Cue::Hit, "hitSplash", 0.35f, 20, AudioBus::World, 0.07f, 3},
    {Cue::KnockOut, "knockOut", 0.6f, 40, AudioBus::World, 0.0f, 0},
    {Cue::PlayerKnockOut, "playerKnockOut", 0.9f, 70, AudioBus::World, 0.0f, 0},
    {Cue::Fall, "fallWhoosh", 0.5f, 35, AudioBus::World, 0.0f, 0},
    {Cue::PlayerFall, "playerFall", 0.9f, 75, AudioBus::World, 0.0f, 0},
    {Cue::CountdownBeep, "countdownBeep", 0.7f, 80, AudioBus::World, 0.0f, 0},
    {Cue::Go, "go", 0.8f, 80, AudioBus::World, 0.0f, 0},
    {Cue::Pickup, "pickup", 0.7f, 50, AudioBus::World, 0.0f, 0},
    {Cue::BoosterEnd, "boosterEnd", 0.6f, 60, AudioBus::World, 0.0f, 0},
    {Cue::MadnessStart, "madnessStart", 0.9f, 75, AudioBus::World, 0.0f, 0},
    {Cue::MadnessEnd, "madnessEnd", 0.7f, 75, AudioBus::World, 0.0f, 0},
    {Cue::Win, "win", 0.9f, 90, AudioBus::Ui, 0.0f, 0},
    {Cue::Lose, "lose", 0.9f, 90, AudioBus::Ui, 0.0f, 0},
    {Cue::MedalAdvance, "medalAdvance", 0.9f, 90, AudioBus::Ui, 0.0f, 0},
    {Cue::Click, "click", 0.5f, 85, AudioBus::Ui, 0.03f, 0},
    {Cue::Reward, "reward", 0.8f, 90, AudioBus::Ui, 0.0f, 0},
}};

// ------------------------------------------------------------------------------------- building blocks

enum class Wave : uint8_t { Sine, Triangle, Square, Saw };

// Fixed-seed noise: the same sounds on every run and every machine.
class Noise {
public:
    // A 32-bit xorshift step. The state must never be 0, which would repeat forever; from a
    // nonzero seed it cannot get there. Dividing by 2^31 and taking away 1 maps the state to -1 to
    // 1, with 2^31 itself giving 0.
    float Next() {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return static_cast<float>(mState) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t mState = 0x9E3779B9u;
};

float Oscillator(Wave wave, float phase) {
    // Phase counts cycles, not radians, and only its fraction matters: 3.25 and 0.25 give the same
    // sample. Callers can therefore let it grow.
    const float p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(2.0f * kPi * p);
    case Wave::Triangle:
        // Starts at its peak: p = 0 gives 1, 0.25 gives 0 and 0.5 gives -1. The envelope's attack
        // hides that jump from silence.
        return 4.0f * std::abs(p - 0.5f) - 1.0f;
    case Wave::Square:
        return p < 0.5f ? 0.6f : -0.6f; // squares sound louder than their peak: tamed
    case Wave::Saw:
        return 0.7f * (2.0f * p - 1.0f);
    }
    return 0.0f;
}

// Attack and release in seconds; between them the level decays by `decay` per second (0: held).
float Envelope(float t, float length, float attack, float release, float decay) {
    if (t < 0.0f || t > length) {
        return 0.0f;
    }
    // An attack of 0 means full level at once, and the test also avoids dividing by zero.
    float level = attack > 0.0f ? std::min(1.0f, t / attack) : 1.0f;
    // Fades to 0 at the very end. With length 0.18 and release 0.08 the fade starts at 0.10, and
    // at 0.14 the factor is one half.
    if (release > 0.0f && t > length - release) {
        level *= (length - t) / release;
    }
    // The decay counts from t = 0, so it also acts during attack and release. With decay 12, 0.1 s
    // leaves exp(-1.2), about 0.30 of the level.
    return level * std::exp(-decay * t);
}

// The recipes fill this by position, so inserting or reordering a field silently changes the
// sounds. fromHz and seconds must be above 0, because Add divides by both.
struct Tone {
    float startSeconds = 0.0f;
    float seconds = 0.1f;
    float fromHz = 440.0f;
    float toHz = 440.0f; // glides exponentially
    float level = 1.0f;
    Wave wave = Wave::Sine;
    float attack = 0.005f;
    float release = 0.03f;
    float decay = 0.0f;
    float vibratoHz = 0.0f;
};

// Mixes into what is already there and lengthens the buffer only when the tone runs past its end,
// so layers may overlap and come in any order.
void Add(Samples& out, const Tone& tone) {
    const auto first = static_cast<size_t>(tone.startSeconds * kRate);
    const auto count = static_cast<size_t>(tone.seconds * kRate);
    if (out.size() < first + count) {
        out.resize(first + count, 0.0f);
    }
    // Phase is summed sample by sample because the pitch moves; computing it as hz times t would
    // distort every glide and vibrato.
    float phase = 0.0f;
    const float ratio = tone.toHz / tone.fromHz;
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Equal times give equal musical steps: a glide from 900 to 300 Hz passes about 520 Hz
        // halfway, not 600.
        float hz = tone.fromHz * std::pow(ratio, t / tone.seconds);
        if (tone.vibratoHz > 0.0f) {
            // Swings the pitch by 1.5 percent either way, so 440 Hz moves between about 433 and
            // 447.
            hz *= 1.0f + 0.015f * std::sin(2.0f * kPi * tone.vibratoHz * t);
        }
        phase += hz / kRate;
        out[first + i] += tone.level * Envelope(t, tone.seconds, tone.attack, tone.release, tone.decay) *
                          Oscillator(tone.wave, phase);
    }
}

// Filled by position like Tone, but with cutoffs where Tone has pitches and no wave, so the later
// fields sit at other positions.
struct Hiss {
    float startSeconds = 0.0f;
    float seconds = 0.2f;
    float fromCutoffHz = 4000.0f; // a one-pole low-pass, swept
    float toCutoffHz = 4000.0f;
    float level = 1.0f;
    float attack = 0.005f;
    float release = 0.05f;
    float decay = 0.0f;
    bool highPass = false; // keep the sizzle above the cutoff instead
};

// Draws one number per sample from the caller's generator. The noise a layer gets thus depends on
// how much was drawn before it.
void Add(Samples& out, const Hiss& hiss, Noise& noise) {
    const auto first = static_cast<size_t>(hiss.startSeconds * kRate);
    const auto count = static_cast<size_t>(hiss.seconds * kRate);
    if (out.size() < first + count) {
        out.resize(first + count, 0.0f);
    }
    float low = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The cutoff moves in a straight line, unlike a tone's glide: 6000 to 900 Hz passes 3450
        // halfway.
        const float cutoff = hiss.fromCutoffHz + (hiss.toCutoffHz - hiss.fromCutoffHz) * (t / hiss.seconds);
        // The share of the gap to the new sample that the filter closes at each step. It stays
        // between 0 and 1 for a positive cutoff; a higher cutoff follows the noise more closely.
        const float a = 1.0f - std::exp(-2.0f * kPi * cutoff / kRate);
        const float white = noise.Next();
        low += a * (white - low);
        // What the low-pass leaves out is the high part, so a single filter state serves both
        // kinds.
        const float filtered = hiss.highPass ? white - low : low;
        out[first + i] +=
            hiss.level * Envelope(t, hiss.seconds, hiss.attack, hiss.release, hiss.decay) * filtered;
    }
}

void Normalise(Samples& samples, float peak) {
    float highest = 0.0f;
    for (const float s : samples) {
        highest = std::max(highest, std::abs(s));
    }
    // An empty or all-zero buffer would make the scale below a division by zero.
    ENGINE_ASSERT(highest > 0.0f, "a recipe made silence");
    // The loudest sample lands exactly on `peak`: a highest value of 1.6 and a peak of 0.8 halve
    // everything.
    const float scale = peak / highest;
    for (float& s : samples) {
        s *= scale;
    }
}

float Note(int semitonesFromA4) {
    // Twelve semitones double the pitch: 12 gives 880 Hz, -24 gives 110 Hz, and 3 is the C above
    // A4, about 523 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

std::shared_ptr<const engine::AudioClip> Clip(const char* name, Samples samples, float peak) {
    Normalise(samples, peak);
    return std::make_shared<const engine::AudioClip>(name, kSampleRate, 1, std::move(samples));
}

// -------------------------------------------------------------------------------------------- effects

// Water under pressure: a band of noise with a slow ripple; its ends are cross-faded so it loops clean.
Samples Spray(Noise& noise) {
    constexpr float kLoopSeconds = 1.0f;
    constexpr float kOverlapSeconds = 0.1f;
    Samples raw;
    // Attack and release are 0 here because a fade at either end would be heard as a dip on every
    // pass of the loop.
    Add(raw, Hiss{0.0f, kLoopSeconds + kOverlapSeconds, 2600.0f, 2600.0f, 1.0f, 0.0f, 0.0f}, noise);
    Samples hiss;
    Add(hiss, Hiss{0.0f, kLoopSeconds + kOverlapSeconds, 5000.0f, 5000.0f, 0.25f, 0.0f, 0.0f, 0.0f, true},
        noise);
    const auto loop = static_cast<size_t>(kLoopSeconds * kRate);
    const auto overlap = static_cast<size_t>(kOverlapSeconds * kRate);
    Samples out(loop);
    for (size_t i = 0; i < loop; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float ripple = 0.8f + 0.2f * std::sin(2.0f * kPi * 6.0f * t); // six pulses fit the loop
        out[i] = (raw[i] + hiss[i]) * ripple;
    }
    for (size_t i = 0; i < overlap; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(overlap);
        // At i = 0 the output is purely the noise recorded just past the loop's end, so it follows
        // on from the last sample; the loop's own start then takes over. The 0.8 is the ripple's
        // value at the seam, where its sine is 0.
        out[i] = out[i] * w + (raw[loop + i] + hiss[loop + i]) * 0.8f * (1.0f - w);
    }
    return out;
}

Samples Splash(Noise& noise) {
    Samples s;
    // The noise darkens as it fades, which reads as a splash; the short falling tone below gives
    // it a body.
    Add(s, Hiss{0.0f, 0.18f, 6000.0f, 900.0f, 1.0f, 0.002f, 0.08f, 12.0f}, noise);
    Add(s, Tone{0.0f, 0.08f, 900.0f, 300.0f, 0.3f, Wave::Sine, 0.002f, 0.04f});
    return s;
}

Samples Pop(float fromHz, float toHz, float seconds, Noise& noise) {
    Samples s;
    // The release is half the tone's length, so it scales with `seconds`; the burst of noise below
    // stays at 0.12 s whatever the length.
    Add(s, Tone{0.0f, seconds, fromHz, toHz, 1.0f, Wave::Triangle, 0.003f, seconds * 0.5f, 4.0f});
    Add(s, Hiss{0.0f, 0.12f, 5000.0f, 1200.0f, 0.5f, 0.002f, 0.08f, 10.0f}, noise);
    return s;
}

Samples PlayerKnockOut(Noise& noise) {
    Samples s = Pop(500.0f, 180.0f, 0.25f, noise);
    // The score chime: a bright rising pair over the pop.
    Add(s, Tone{0.06f, 0.14f, Note(15), Note(15), 0.6f, Wave::Square, 0.004f, 0.08f, 6.0f});
    // Enters at 0.16 while the first note still rings until 0.20, and sits seven semitones higher,
    // a fifth.
    Add(s, Tone{0.16f, 0.28f, Note(22), Note(22), 0.6f, Wave::Square, 0.004f, 0.2f, 5.0f});
    return s;
}

Samples Whoosh(float seconds, float fromHz, float toHz, Noise& noise) {
    Samples s;
    // Swells for 30 percent of the time, holds for 20 and fades for 50: over 0.9 s that is 0.27,
    // 0.18 and 0.45.
    Add(s, Hiss{0.0f, seconds, fromHz, toHz, 1.0f, seconds * 0.3f, seconds * 0.5f}, noise);
    return s;
}

Samples PlayerFall(Noise& noise) {
    Samples s = Whoosh(0.9f, 3000.0f, 300.0f, noise);
    Add(s, Tone{0.0f, 0.9f, 600.0f, 110.0f, 0.7f, Wave::Triangle, 0.02f, 0.3f, 1.5f, 5.0f});
    return s;
}

Samples Beep(float hz, float seconds) {
    Samples s;
    Add(s, Tone{0.0f, seconds, hz, hz, 1.0f, Wave::Square, 0.004f, 0.05f});
    // The quieter sine an octave up brightens the beep without changing its pitch.
    Add(s, Tone{0.0f, seconds, hz * 2.0f, hz * 2.0f, 0.3f, Wave::Sine, 0.004f, 0.05f});
    return s;
}

// Notes start `step` apart and last `hold` each, so they overlap when hold is the longer. The
// total is (notes - 1) * step + hold: Pickup's four notes take 3 * 0.05 + 0.12 = 0.27 s.
Samples Arpeggio(std::initializer_list<int> notes, float step, float hold, Wave wave) {
    Samples s;
    float at = 0.0f;
    for (const int note : notes) {
        Add(s, Tone{at, hold, Note(note), Note(note), 0.8f, wave, 0.005f, hold * 0.6f, 3.0f});
        at += step;
    }
    return s;
}

Samples Pickup() {
    return Arpeggio({7, 11, 14, 19}, 0.05f, 0.12f, Wave::Triangle);
}

Samples BoosterEnd() {
    Samples s;
    Add(s, Tone{0.0f, 0.35f, 700.0f, 220.0f, 1.0f, Wave::Triangle, 0.005f, 0.1f, 2.0f});
    return s;
}

Samples MadnessStart(Noise& noise) {
    Samples s;
    Add(s, Tone{0.0f, 0.7f, 110.0f, 880.0f, 0.8f, Wave::Saw, 0.02f, 0.15f, 0.0f, 7.0f});
    // Both glides climb three octaves in the same time, so this voice stays a fifth above the
    // first all the way up.
    Add(s, Tone{0.0f, 0.7f, 165.0f, 1320.0f, 0.4f, Wave::Square, 0.02f, 0.15f});
    Add(s, Hiss{0.3f, 0.4f, 2000.0f, 8000.0f, 0.3f, 0.1f, 0.2f}, noise);
    return s;
}

Samples MadnessEnd() {
    Samples s;
    Add(s, Tone{0.0f, 0.6f, 880.0f, 160.0f, 0.8f, Wave::Saw, 0.01f, 0.25f, 1.0f});
    return s;
}

Samples Win() {
    // A bright major run and a held chord: C E G C', then C'-E'-G' together.
    Samples s = Arpeggio({3, 7, 10, 15}, 0.12f, 0.2f, Wave::Square);
    // The chord enters at 0.48, four steps of 0.12, where a fifth note of the run would start. The
    // run's last note rings until 0.56 and covers the join.
    for (const int note : {15, 19, 22}) {
        Add(s, Tone{0.48f, 0.7f, Note(note), Note(note), 0.5f, Wave::Triangle, 0.01f, 0.4f, 1.5f, 5.0f});
    }
    return s;
}

Samples Lose() {
    Samples s;
    float at = 0.0f;
    for (const int note : {-2, -3, -4}) {
        Add(s, Tone{at, 0.22f, Note(note), Note(note), 0.8f, Wave::Triangle, 0.01f, 0.08f});
        at += 0.22f;
    }
    // The three notes before it take 0.66 s; this longer one starts there and sags by a semitone
    // while it fades.
    Add(s, Tone{at, 0.7f, Note(-5), Note(-6), 0.8f, Wave::Triangle, 0.01f, 0.4f, 1.0f, 4.0f});
    return s;
}

Samples MedalAdvance(Noise& noise) {
    Samples s = Arpeggio({10, 15, 19, 22, 27}, 0.07f, 0.3f, Wave::Sine);
    // The shimmer runs from 0.3 to 0.8 s and so outlasts the run, which ends at 4 * 0.07 + 0.3 =
    // 0.58 s.
    Add(s, Hiss{0.3f, 0.5f, 9000.0f, 9000.0f, 0.15f, 0.01f, 0.4f, 3.0f, true}, noise);
    return s;
}

Samples Click() {
    Samples s;
    Add(s, Tone{0.0f, 0.035f, 1800.0f, 900.0f, 1.0f, Wave::Sine, 0.001f, 0.02f});
    return s;
}

Samples Reward() {
    Samples s = Arpeggio({12, 19, 24}, 0.08f, 0.18f, Wave::Triangle);
    // A quiet high note, a fifth above the run's last, sounds from the start and rings on to 0.5 s
    // after the run ends at 0.34.
    Add(s, Tone{0.0f, 0.5f, Note(31), Note(31), 0.25f, Wave::Sine, 0.005f, 0.4f, 4.0f});
    return s;
}

// ---------------------------------------------------------------------------------------------- music

// A bar pattern in sixteenths: the chord roots (semitones from A4) change every bar.
struct Tune {
    float beatsPerMinute;
    std::array<int, 8> chordRoots; // one per bar
    std::array<int, 32> melody;    // two bars of eighths, repeated; -99: rest
    Wave lead;
    float leadLevel;
    bool drive; // off-beat hats and a backbeat
};

constexpr int kRest = -99;

Samples Music(const Tune& tune, Noise& noise) {
    // At 100 beats per minute a beat is 0.6 s, a bar 2.4 s and the eight-bar loop 19.2 s.
    const float beat = 60.0f / tune.beatsPerMinute;
    const float bar = 4.0f * beat;
    const float loopSeconds = bar * static_cast<float>(tune.chordRoots.size());
    Samples s;
    for (size_t b = 0; b < tune.chordRoots.size(); ++b) {
        const float at = bar * static_cast<float>(b);
        const int root = tune.chordRoots[b];
        // Bass on every beat, root and fifth.
        for (int k = 0; k < 4; ++k) {
            // Two octaves below the root, with a fifth added on beats 2 and 4: root 3 gives notes
            // -21 and -14.
            const int note = root - 24 + (k % 2 == 1 ? 7 : 0);
            Add(s, Tone{at + beat * static_cast<float>(k), beat * 0.9f, Note(note), Note(note), 0.55f,
                        Wave::Triangle, 0.005f, 0.05f, 2.0f});
        }
        // A soft major chord pad on beats 1 and 3.
        for (int k = 0; k < 2; ++k) {
            for (const int interval : {0, 4, 7}) {
                Add(s, Tone{at + beat * 2.0f * static_cast<float>(k), beat * 1.8f, Note(root + interval - 12),
                            Note(root + interval - 12), 0.12f, Wave::Sine, 0.03f, 0.2f});
            }
        }
        // Drums: kick on 1 and 3, snare (backbeat) and eighth hats when driving.
        for (int k = 0; k < 4; ++k) {
            const float t = at + beat * static_cast<float>(k);
            if (k % 2 == 0) {
                Add(s, Tone{t, 0.18f, 150.0f, 45.0f, 0.9f, Wave::Sine, 0.002f, 0.05f, 8.0f});
            } else if (tune.drive) {
                Add(s, Hiss{t, 0.15f, 3500.0f, 2500.0f, 0.35f, 0.002f, 0.1f, 14.0f}, noise);
            }
            // The off-beat hat plays in both kinds of tune; `drive` only makes it louder, whereas
            // the snare above is left out without it.
            Add(s,
                Hiss{t + beat * 0.5f, 0.05f, 7000.0f, 7000.0f, tune.drive ? 0.25f : 0.12f, 0.001f, 0.04f,
                     0.0f, true},
                noise);
        }
        // The lead: the two-bar phrase, moved with the chord.
        for (size_t e = 0; e < 16; ++e) {
            const int note = tune.melody[(b % 2) * 16 + e];
            if (note == kRest) {
                continue;
            }
            // The first bar of each pair plays as written and the second moves by the difference
            // of the roots: in the menu tune bar 2 shifts by -2 - 3 = -5 semitones. The match tune
            // keeps one root per pair, so its shift is 0.
            const int shifted = note + (root - tune.chordRoots[b - b % 2]);
            Add(s, Tone{at + beat * 0.5f * static_cast<float>(e), beat * 0.45f, Note(shifted), Note(shifted),
                        tune.leadLevel, tune.lead, 0.004f, 0.08f, 3.0f, 5.0f});
        }
    }
    // Whatever rings past the end belongs to the start: the loop joins without a seam.
    const auto loop = static_cast<size_t>(loopSeconds * kRate);
    // Sample loop + 10 is added to sample 10. This must come before the resize, which would
    // otherwise cut ringing notes off.
    for (size_t i = loop; i < s.size(); ++i) {
        s[i - loop] += s[i];
    }
    s.resize(loop);
    return s;
}

// C, G, A minor, F: the cheerful four, twice.
constexpr Tune kMenuTune{100.0f,
                         {3, -2, 0, -4, 3, -2, 0, -4},
                         {15,    kRest, 19,    kRest, 22,    kRest, 19,    17,    15,    kRest, 12,
                          kRest, 14,    kRest, kRest, kRest, 15,    kRest, 19,    kRest, 22,    24,
                          22,    19,    17,    kRest, 15,    kRest, 14,    kRest, 12,    kRest},
                         Wave::Triangle,
                         0.35f,
                         false};
constexpr Tune kMatchTune{132.0f,
                          {3, 3, -4, -4, 0, 0, -2, -2},
                          {15, 15,    19,    kRest, 22,    kRest, 19, kRest, 24,    kRest, 22,
                           19, 17,    kRest, 19,    kRest, 15,    15, 19,    kRest, 22,    kRest,
                           27, kRest, 26,    24,    22,    kRest, 19, kRest, 17,    kRest},
                          Wave::Square,
                          0.22f,
                          true};

// One generator feeds all recipes in turn, so their order is part of the sound: adding, moving or
// lengthening a noisy recipe changes the noise of those after it.
std::vector<std::shared_ptr<const engine::AudioClip>> Make() {
    Noise noise;
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    // Takes the name from the cue's row in kCues, so the clip and its cue cannot disagree on it.
    const auto effect = [&](Cue cue, Samples samples) {
        clips.push_back(Clip(For(cue).clip, std::move(samples), kEffectPeak));
    };
    effect(Cue::Hit, Splash(noise));
    effect(Cue::KnockOut, Pop(420.0f, 160.0f, 0.22f, noise));
    effect(Cue::PlayerKnockOut, PlayerKnockOut(noise));
    effect(Cue::Fall, Whoosh(0.5f, 2500.0f, 400.0f, noise));
    effect(Cue::PlayerFall, PlayerFall(noise));
    effect(Cue::CountdownBeep, Beep(Note(3), 0.15f));
    effect(Cue::Go, Beep(Note(15), 0.45f));
    effect(Cue::Pickup, Pickup());
    effect(Cue::BoosterEnd, BoosterEnd());
    effect(Cue::MadnessStart, MadnessStart(noise));
    effect(Cue::MadnessEnd, MadnessEnd());
    effect(Cue::Win, Win());
    effect(Cue::Lose, Lose());
    effect(Cue::MedalAdvance, MedalAdvance(noise));
    effect(Cue::Click, Click());
    effect(Cue::Reward, Reward());
    // The spray and the two tunes have no row in kCues; they go by their own name constants.
    clips.push_back(Clip(kSprayClip, Spray(noise), kEffectPeak));
    clips.push_back(Clip(kMenuMusic, Music(kMenuTune, noise), kMusicPeak));
    clips.push_back(Clip(kMatchMusic, Music(kMatchTune, noise), kMusicPeak));
    return clips;
}

} // namespace

std::span<const CueSound> Cues() {
    return kCues;
}

const CueSound& For(Cue cue) {
    // Count is one past the last row, so it and anything above would read outside the table.
    ENGINE_ASSERT(cue < Cue::Count, "a cue names a sound");
    return kCues[static_cast<size_t>(cue)];
}

const char* TrackClip(Track track) {
    // Any track other than Menu gets the match music, so a new track needs its own case here.
    return track == Track::Menu ? kMenuMusic : kMatchMusic;
}

std::span<const std::shared_ptr<const engine::AudioClip>> Clips() {
    // Built on the first call, which bears the cost of the whole synthesis; later calls return the
    // same clips. The vector is never changed afterwards, so the span stays valid.
    static const std::vector<std::shared_ptr<const engine::AudioClip>> clips = Make();
    return clips;
}

} // namespace sound_bank
