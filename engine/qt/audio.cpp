#include "engine/services/audio.hpp"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include "engine/qt/application.hpp"

namespace quorvel::engine {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::microseconds kBufferLength = 60ms;
constexpr auto kRefillInterval = 10ms;

QAudioFormat MixerFormat() {
    QAudioFormat format;
    format.setSampleRate(AudioMixer::kSampleRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

}  // namespace

/// Feeds the device from a thread of its own, so that a long frame does not break up the music.
class AudioOutput::Stream final : public QThread {
public:
    Stream(AudioMixer& mixer, const QAudioDevice& device) : _mixer(mixer), _device(device) { start(); }

    ~Stream() override {
        quit();
        wait();
    }

private:
    void run() override {
        const QAudioFormat format = MixerFormat();
        QAudioSink sink(_device, format);
        sink.setBufferSize(format.bytesForDuration(kBufferLength.count()));
        QIODevice* output = sink.start();

        QTimer refill;
        refill.callOnTimeout([&] {
            if (output && sink.state() != QAudio::StoppedState) {
                std::vector<std::int16_t> samples(format.framesForBytes(sink.bytesFree()) * format.channelCount());
                _mixer.Mix(samples);
                output->write(reinterpret_cast<const char*>(samples.data()), std::span(samples).size_bytes());
            }
        });
        refill.start(kRefillInterval);
        exec();
    }

    AudioMixer& _mixer;
    QAudioDevice _device;
};

AudioOutput::AudioOutput(AudioMixer& mixer) {
    if (!qt::IsOnDisplay()) {
        return;
    }
    if (const QAudioDevice device = QMediaDevices::defaultAudioOutput(); !device.isNull()) {
        _stream = std::make_unique<Stream>(mixer, device);
    }
}

AudioOutput::~AudioOutput() = default;

}  // namespace quorvel::engine
