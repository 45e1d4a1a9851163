/*
 * Gives the tests temporary folders, sound clips, shell scripts and a bounded way to wait. Files
 * are written in full before the helpers return, so they can be used at once. Waiting runs the Qt
 * event loop and needs an existing QCoreApplication.
 */
#include "play_support.h"

#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sndfile.h>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::random_device random;
    path = fs::temp_directory_path() / ("tiltwell-play-" + std::to_string(random()));
    fs::create_directories(path);
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports failure instead of throwing, which would end the
    // program from a destructor.
    std::error_code error;
    fs::remove_all(path, error);
}

void writeClip(const std::string& path, double seconds, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    // The length is cut to whole samples: 0.15 s at 22050 gives 3307.
    std::vector<short> samples(size_t(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(8000 * std::sin(i * 0.1));
    sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

void writeScript(const std::string& path, const std::string& body) {
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // before it is run.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending, so this pause keeps the loop from
        // spinning.
        QThread::msleep(2);
    }
    return done();
}
