/*
 * Loads a whole sound file as 16-bit samples and plays it through an audio sink that a timer keeps
 * filled. The playing state comes from a steady clock and not from the device, so isPlaying and
 * start work the same when no sink could be opened. open has to succeed before start has anything
 * to play, since the clip's rate and channels set both the sink's format and the duration. A
 * rewind or start sets the clock and the feed position together, to keep them in step.
 */
#include "SoundPlayer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>

#include <sndfile.h>

#include "SystemLog.h"

namespace {
using Clock = std::chrono::steady_clock;

// The sink takes what fits in its buffer; the rest follows on this tick. A rewind
// starts the clip over after what is queued already (less than a clip's length).
constexpr int feedIntervalMs = 10;

// Shared by all players, so the message comes once per process.
bool noDeviceLogged = false;

struct Clip {
    std::vector<short> samples; // interleaved
    int rate = 0;
    int channels = 0;
    // A frame is one sample per channel: 88200 samples in 2 channels are 44100 frames, or 1 second
    // at 44100 Hz. An empty clip has 0 channels and rate, hence the guards against dividing by
    // zero.
    qint64 frames() const { return channels ? qint64(samples.size()) / channels : 0; }
    double duration() const { return rate ? double(frames()) / rate : 0.0; }
};

bool readClip(const std::string& path, Clip& clip) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        systemLog("cannot read sound \"%s\": %s", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // The last test keeps the clip below 2^26 samples (128 MiB), for stereo below 33554432 frames.
    // Dividing the limit avoids overflow in frames * channels, and the channel count is known to
    // be positive by then.
    bool ok = info.frames > 0 && info.channels > 0 && info.samplerate > 0 &&
              info.frames < (sf_count_t(1) << 26) / info.channels;
    if (ok) {
        clip.samples.resize(size_t(info.frames) * size_t(info.channels));
        sf_count_t got = sf_readf_short(file, clip.samples.data(), info.frames);
        // Keeps only the frames really decoded, so a file cut short plays as far as it goes. A
        // negative count is taken as none.
        clip.samples.resize(size_t(std::max<sf_count_t>(got, 0)) * size_t(info.channels));
        clip.rate = info.samplerate;
        clip.channels = info.channels;
        ok = !clip.samples.empty();
    }
    sf_close(file);
    if (!ok)
        systemLog("sound \"%s\" holds no playable samples", path.c_str());
    return ok;
}
} // namespace

struct SoundPlayer::Impl {
    Clip clip;
    float volume = 1.0f;

    // Where the clip stands: `offset` seconds in at `origin`, advancing while running.
    bool running = false;
    double offset = 0.0;
    Clock::time_point origin;

    // Playback, when there is an output device.
    QPointer<QAudioSink> sink;
    // This and the feeder belong to the sink and die with it, so the sink has to be checked before
    // either is used.
    QIODevice* output = nullptr;
    QTimer* feeder = nullptr;
    // The next frame to hand to the sink; equal to clip.frames() when none is left.
    qint64 feedFrame = 0;

    // running stays true after the clip's end. The position then stops at the duration, which is
    // how isPlaying turns false.
    double position() const {
        if (!running)
            return offset;
        double elapsed = std::chrono::duration<double>(Clock::now() - origin).count();
        return std::min(clip.duration(), offset + elapsed);
    }

    void openOutput();
    void feed();
    // Half a second at 44100 Hz is frame 22050. The clamp keeps feed from reading outside the
    // samples.
    void restartFeed(double at) {
        feedFrame = std::clamp<qint64>(qint64(at * clip.rate), 0, clip.frames());
        feed();
    }
};

void SoundPlayer::Impl::openOutput() {
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!QCoreApplication::instance() || device.isNull()) {
        if (!noDeviceLogged)
            systemLog("no audio output device: the bump sound stays silent");
        noDeviceLogged = true;
        return;
    }
    QAudioFormat format;
    format.setSampleRate(clip.rate);
    format.setChannelCount(clip.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        systemLog("the audio device cannot play %d Hz, %d channels: the bump sound stays silent",
                  clip.rate, clip.channels);
        return;
    }
    sink = new QAudioSink(device, format, QCoreApplication::instance());
    sink->setVolume(std::clamp(volume, 0.0f, 1.0f));
    output = sink->start();
    if (!output || sink->error() != QAudio::NoError) {
        systemLog("cannot open the audio device: the bump sound stays silent");
        // Deleting the sink clears the QPointer, so feed and setVolume then find no sink and the
        // player goes on silently.
        delete sink.data();
        output = nullptr;
        return;
    }
    feeder = new QTimer(sink);
    feeder->setInterval(feedIntervalMs);
    // With the sink as parent and context, no tick can come after the destructor has deleted the
    // sink, so the captured pointer stays valid.
    QObject::connect(feeder, &QTimer::timeout, sink, [this] { feed(); });
    feedFrame = clip.frames(); // nothing to play until started
}

void SoundPlayer::Impl::feed() {
    if (!sink || !output)
        return;
    const qint64 frameBytes = qint64(clip.channels) * qint64(sizeof(short));
    qint64 want = std::min(qint64(sink->bytesFree()), (clip.frames() - feedFrame) * frameBytes);
    // Whole frames only, or the channels would get out of step: stereo frames take 4 bytes, so
    // 4098 free bytes become 4096.
    want -= want % frameBytes;
    if (want > 0) {
        const char* data = reinterpret_cast<const char*>(clip.samples.data());
        qint64 written = output->write(data + feedFrame * frameBytes, want);
        if (written > 0)
            feedFrame += written / frameBytes;
    }
    // The timer runs only while frames are waiting; the last write stops it.
    if (feedFrame < clip.frames())
        feeder->start();
    else
        feeder->stop();
}

SoundPlayer::SoundPlayer() : impl(std::make_unique<Impl>()) {}

SoundPlayer::~SoundPlayer() {
    // The sink belongs to the application object and may be gone already at exit.
    delete impl->sink.data();
}

bool SoundPlayer::open(const std::string& path) {
    Clip clip;
    // A failed read leaves the clip and sink as they were.
    if (!readClip(path, clip))
        return false;
    impl->clip = std::move(clip);
    impl->openOutput();
    return true;
}

bool SoundPlayer::isPlaying() const {
    return impl->running && impl->position() < impl->clip.duration();
}

float SoundPlayer::volume() const {
    return impl->volume;
}

void SoundPlayer::setVolume(float volume) {
    impl->volume = volume;
    // Louder than full scale plays at full scale; the requested value is kept.
    if (impl->sink)
        impl->sink->setVolume(std::clamp(double(volume), 0.0, 1.0));
}

// Once started, a rewind alone plays the clip again, even after its end. Before the first start it
// only resets the position.
void SoundPlayer::gotoBeginning() {
    impl->offset = 0.0;
    impl->origin = Clock::now();
    if (impl->running)
        impl->restartFeed(0.0);
}

void SoundPlayer::start() {
    if (isPlaying())
        return;
    // Taken before origin changes, since position() measures from it. After the clip has run out
    // this is its full length, so start alone plays nothing until gotoBeginning is called.
    impl->offset = impl->position();
    impl->origin = Clock::now();
    impl->running = true;
    impl->restartFeed(impl->offset);
}
