// wav-peak <file> <from> <to>: prints the largest sample magnitude (of 32767) in the
// recording between the two times, in seconds from its start, over all channels.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sndfile.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: wav-peak <file> <from> <to>\n");
        return 2;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (!file) {
        std::fprintf(stderr, "wav-peak: %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const double from = std::atof(argv[2]), to = std::atof(argv[3]);
    const sf_count_t first = std::max<sf_count_t>(0, sf_count_t(from * info.samplerate));
    const sf_count_t last = std::min<sf_count_t>(info.frames, sf_count_t(to * info.samplerate));
    int peak = 0;
    if (first < last && sf_seek(file, first, SEEK_SET) >= 0) {
        std::vector<short> frames(size_t(last - first) * size_t(info.channels));
        const sf_count_t got = sf_readf_short(file, frames.data(), last - first);
        for (sf_count_t i = 0; i < got * info.channels; ++i)
            peak = std::max(peak, std::abs(int(frames[size_t(i)])));
    }
    sf_close(file);
    std::printf("%d\n", peak);
    return 0;
}
