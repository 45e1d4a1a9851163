/*
 * Synthesises a short knock and saves 16-bit samples as AIFF through libsndfile. Each sample adds
 * a falling sine, a weaker overtone and filtered noise, all with their own exponential decay, and
 * a second pass scales the whole to a fixed peak. The random seed is constant, so the noise does
 * not vary between runs.
 */
#include "Bop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sndfile.h>

#include "Random.h"

namespace resgen {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double length = 0.15; // seconds
constexpr double fade = 0.01;   // seconds of taper at the end, so it stops without a click
constexpr double peak = 0.7;

} // namespace

std::vector<int16_t> bopSamples() {
    // 0.15 s at 44100 Hz gives 6615 frames.
    const int frames = static_cast<int>(std::lround(length * bopRate));
    std::vector<double> wave(frames);
    Random random(7);
    double noise = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / bopRate;
        // Starts at 0 and nears 1 within a few milliseconds, so the sound begins without a click.
        const double attack = 1 - std::exp(-t / 0.0015);
        // Pitch falls from about 180 Hz to 70 Hz in the first few hundredths of a second.
        const double sweep = 0.02;
        // This is the integral of the frequency 70 + 110 * exp(-t / sweep). Multiplying the
        // current frequency by t would give a wrong pitch while it changes.
        const double phase = 2 * pi * (70 * t + 110 * sweep * (1 - std::exp(-t / sweep)));
        const double thump = std::sin(phase) * std::exp(-t / 0.03);
        const double overtone = 0.3 * std::sin(2.3 * phase) * std::exp(-t / 0.012);
        noise += 0.25 * ((random.unit() * 2 - 1) - noise); // low-passed
        const double strike = 0.5 * noise * std::exp(-t / 0.004);
        double taper = 1;
        // Half a cosine, from 1 at 0.14 s down to 0 at 0.15 s.
        if (t > length - fade)
            taper = 0.5 + 0.5 * std::cos(pi * (t - (length - fade)) / fade);
        wave[i] = attack * (thump + overtone + strike) * taper;
    }
    // Scaling by the largest magnitude puts the loudest sample at 0.7 * 32767, about 22937, so the
    // cast to 16 bits cannot overflow.
    double top = 0;
    for (double w : wave)
        top = std::max(top, std::abs(w));
    std::vector<int16_t> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(std::lround(wave[i] / top * peak * 32767));
    return samples;
}

bool writeAiff(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // A peak chunk would carry the time of writing.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const sf_count_t frames = static_cast<sf_count_t>(samples.size());
    const bool written = sf_writef_short(file, samples.data(), frames) == frames;
    if (!written)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(file));
    // sf_close stands first so that the file is closed after a short write too.
    return sf_close(file) == 0 && written;
}

} // namespace resgen
