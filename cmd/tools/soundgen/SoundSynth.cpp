/*
 * Computes short 16-bit mono sound clips from formulas and wraps samples in a WAV container. Each
 * clip function hands Render a wave of two arguments, the time t in seconds and the position u
 * running from 0 towards 1, and Render turns it into faded, limited samples. Several waves keep a
 * phase or a noise filter in captured variables, so they depend on being called once per sample
 * and in order. Nothing is drawn from a clock or a random device, which keeps the clips
 * repeatable. EncodeWav takes the sample rate separately; it must be kSampleRate for clips made
 * here to play at their pitch.
 */
#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace soundgen {

namespace {

constexpr double kTau = 6.283185307179586;

// A fixed linear congruential generator: the same noise on every run.
struct Noise {
    uint32_t State = 0x2545F491u;
    double Next() {
        // The product wraps at 32 bits by design; that is the modulus of the generator.
        State = State * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the upper 24 are used.
        // They map to -1 up to just below 1.
        return static_cast<double>(State >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }
};

std::vector<int16_t> Render(double seconds, const std::function<double(double t, double u)>& wave) {
    const size_t count = static_cast<size_t>(seconds * kSampleRate);
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // A few milliseconds of fade at both ends, so no clip clicks.
        const double edge = std::min({1.0, t / 0.004, (seconds - t) / 0.004});
        // The fade factor is 0 at the first sample, 0.5 after 2 ms and 1 from 4 ms on. The clamp
        // is needed because a sum such as the one in Burst can pass 1, and the scale of 32000 then
        // stays inside the 16-bit range.
        const double v = std::clamp(wave(t, t / seconds) * edge, -1.0, 1.0);
        out[i] = static_cast<int16_t>(std::lround(v * 32000.0));
    }
    return out;
}

double Square(double phase) { return std::sin(phase) >= 0 ? 1.0 : -1.0; }

std::vector<int16_t> Shoot() {
    double phase = 0;
    return Render(0.12, [&](double, double u) {
        // The pitch falls from 900 towards 400 Hz, with 650 at the middle. As it changes, the
        // phase is summed step by step; multiplying the current frequency by t would sweep twice
        // as fast and reach -100 Hz at the end.
        phase += kTau * (900.0 - 500.0 * u) / kSampleRate;
        return 0.35 * Square(phase) * std::exp(-4.0 * u);
    });
}

std::vector<int16_t> Hit() {
    Noise noise;
    double low = 0;
    return Render(0.1, [&](double t, double u) {
        // A simple low-pass filter: each sample moves a quarter of the way to the next noise
        // value, so from 0 a value of 1 gives 0.25. A smaller factor, such as the 0.12 in Burst,
        // gives a duller sound.
        low += 0.25 * (noise.Next() - low);
        return (0.6 * low + 0.4 * std::sin(kTau * 110.0 * t)) * std::exp(-5.0 * u);
    });
}

std::vector<int16_t> Die() {
    double phase = 0;
    return Render(0.4, [&](double, double u) {
        // The frequency falls by two octaves, from 440 Hz through 220 at the middle towards 110,
        // and the phase is summed for the same reason as in Shoot.
        phase += kTau * (440.0 * std::pow(0.25, u)) / kSampleRate;
        return 0.6 * std::sin(phase) * (1.0 - u);
    });
}

std::vector<int16_t> Pickup() {
    return Render(0.15, [](double t, double u) {
        const double f = u < 0.5 ? 660.0 : 990.0;
        return 0.45 * std::sin(kTau * f * t) * std::exp(-2.0 * u);
    });
}

std::vector<int16_t> LevelUp() {
    static constexpr double kNotes[] = {523.25, 659.25, 783.99, 1046.5};
    return Render(0.6, [](double t, double u) {
        // Each note takes a quarter of the clip: u = 0.6 gives 2.4, so note 2 with local = 0.4.
        // The limit of 3 keeps the index inside kNotes should u reach 1. Since local restarts at
        // 0, each note is struck anew and fades.
        const size_t n = std::min<size_t>(3, static_cast<size_t>(u * 4.0));
        const double local = u * 4.0 - static_cast<double>(n);
        return 0.4 * (std::sin(kTau * kNotes[n] * t) + 0.3 * std::sin(kTau * 2.0 * kNotes[n] * t)) *
               std::exp(-2.5 * local);
    });
}

// Eight seconds that loop without a seam: a bass and a melody of whole beats at 120 per minute.
std::vector<int16_t> MeadowTheme() {
    static constexpr double kBass[] = {130.81, 110.0, 87.31, 98.0};
    static constexpr double kMelody[] = {523.25, 587.33, 659.25, 523.25, 440.0, 493.88, 523.25, 440.0,
                                         349.23, 392.0,  440.0,  349.23, 392.0, 440.0,  493.88, 392.0};
    return Render(8.0, [](double t, double) {
        // A beat lasts half a second and a bass note four beats. At t = 3.3 the product is 6.6,
        // which gives beat 6, inBeat 0.6, the bass 110 and the melody note 523.25. Changing the
        // length means changing both note tables and this limit.
        const size_t beat = std::min<size_t>(15, static_cast<size_t>(t * 2.0));
        const double inBeat = t * 2.0 - static_cast<double>(beat);
        const double bass = 0.3 * std::sin(kTau * kBass[beat / 4] * t);
        const double melody = 0.25 * std::sin(kTau * kMelody[beat] * t) * std::exp(-3.0 * inBeat);
        return bass + melody;
    });
}

std::vector<int16_t> Burst() {
    Noise noise;
    double low = 0;
    return Render(0.35, [&](double t, double u) {
        low += 0.12 * (noise.Next() - low);
        return (1.2 * low + 0.3 * std::sin(kTau * 60.0 * t)) * std::exp(-6.0 * u);
    });
}

// WAV numbers are little endian, so 0x1234 is stored as 34 12, whatever the byte order of the
// machine.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// Copies exactly four characters without the terminator, so a tag must have at least four; "fmt "
// needs its trailing space.
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<GeneratedClip> DemoClips() {
    return {
        {"Audio/Shoot.wav", Shoot()},     {"Audio/Hit.wav", Hit()},
        {"Audio/Die.wav", Die()},         {"Audio/Pickup.wav", Pickup()},
        {"Audio/LevelUp.wav", LevelUp()}, {"Audio/MeadowTheme.wav", MeadowTheme()},
        {"Audio/Burst.wav", Burst()},
    };
}

// The header is 44 bytes, and the RIFF size leaves out the first 8 of them, hence 36 plus the
// data. For 1000 samples the data size is 2000, the RIFF size 2036 and the result 2044 bytes long.
// An empty clip gives a header alone.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // mono 16-bit samples and must change together with that format.
    Put32(out, static_cast<uint32_t>(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    // The cast keeps the two's complement bits, so -1 is stored as FF FF.
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace soundgen
