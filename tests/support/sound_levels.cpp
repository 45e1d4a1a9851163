// sound-levels <file>: prints two levels (of 32767) of a recording: its peak, and the
// level of its first knock taken late in the knock, from 100 to 60 ms before its end
// (the greatest sample magnitude there, over all channels; 0 without a knock). The
// player can lose up to some tens of milliseconds at the start of a sound that follows
// silence, which makes the peak of a knock vary; the late part is whole, so that level
// follows the loudness the knock was played at.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sndfile.h>

namespace {

// The greatest magnitude over the channels of each frame.
std::vector<int> frameLevels(SNDFILE* file, const SF_INFO& info) {
    std::vector<short> samples(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_short(file, samples.data(), info.frames);
    std::vector<int> levels(size_t(std::max<sf_count_t>(got, 0)), 0);
    for (size_t i = 0; i < levels.size(); ++i)
        for (int c = 0; c < info.channels; ++c)
            levels[i] = std::max(levels[i], std::abs(int(samples[i * info.channels + c])));
    return levels;
}

// From the first sound to where 20 ms of silence follow.
int lateLevelOfFirstKnock(const std::vector<int>& levels, int rate) {
    const auto first = std::find_if(levels.begin(), levels.end(), [](int l) { return l > 0; });
    if (first == levels.end())
        return 0;
    size_t last = size_t(first - levels.begin());
    for (size_t i = last; i < levels.size() && i - last < size_t(rate / 50); ++i)
        if (levels[i] > 0)
            last = i;
    const size_t from = last > size_t(rate / 10) ? last - size_t(rate / 10) : 0;
    const size_t to = last > size_t(rate * 6 / 100) ? last - size_t(rate * 6 / 100) : 0;
    int level = 0;
    for (size_t i = std::max(from, size_t(first - levels.begin())); i < to; ++i)
        level = std::max(level, levels[i]);
    return level;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound-levels <file>\n");
        return 2;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (!file) {
        std::fprintf(stderr, "sound-levels: %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const std::vector<int> levels = frameLevels(file, info);
    sf_close(file);
    const int peak = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    std::printf("%d %d\n", peak, lateLevelOfFirstKnock(levels, info.samplerate));
    return 0;
}
