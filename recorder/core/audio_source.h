#pragma once

#include <cstdint>
#include <deque>

namespace kelo::recorder {

// A device's shared-mode sample format, in the terms of a wave format record.
struct MixFormat {
    static constexpr std::uint16_t kPcm = 1;
    static constexpr std::uint16_t kIeeeFloat = 3;
    static constexpr std::uint16_t kExtensible = 0xFFFE;

    std::uint16_t formatTag = kPcm;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    // For the extensible tag: the size of the extension and whether its sub-format is float.
    std::uint16_t extensionSize = 0;
    bool floatSubFormat = false;
};

// Whether `format` delivers float samples; throws Failure "audio_format" with 0x80004001
// for a format the conversion does not read.
bool checkMixFormat(const MixFormat& format);

// One packet as the capture device hands it over: `frames` frames of the mix format at
// `data`; no data or the silent flag means silence.
struct AudioPacket {
    const std::uint8_t* data = nullptr;
    std::uint32_t frames = 0;
    bool silent = false;
};

// Converted samples of one device: 48 kHz stereo float, left and right interleaved.
class AudioSource {
public:
    // The most values a queue may hold: two seconds of stereo.
    static constexpr std::size_t kBacklogLimit = 192'000;
    static constexpr std::uint32_t kOutputRate = 48'000;

    // Throws Failure "audio_format" for an unsupported format.
    explicit AudioSource(const MixFormat& format);

    const MixFormat& format() const { return format_; }

    // Appends the packet's samples, converted and resampled to 48 kHz stereo. The read
    // position's fraction carries over to the next packet.
    void appendPacket(const AudioPacket& packet);
    // Throws Failure "audio_backlog" when more values wait than the backlog limit allows.
    void checkBacklog() const;

    // Removes and returns the front value; silence when nothing waits.
    float takeSample();
    std::size_t queued() const { return queue_.size(); }

private:
    float readSample(const AudioPacket& packet, std::uint32_t frame, std::uint32_t channel) const;

    MixFormat format_;
    bool floatSamples_;
    double step_;
    double position_ = 0.0;
    std::deque<float> queue_;
};

// The packet calls of a capture device; each throws Failure with its stage.
class AudioPacketReader {
public:
    virtual ~AudioPacketReader() = default;
    // Frames in the next packet; 0 when none waits ("audio_packet").
    virtual std::uint32_t nextPacketSize() = 0;
    // The next packet ("audio_buffer").
    virtual AudioPacket getPacket() = 0;
    // Hands the packet back ("audio_release").
    virtual void releasePacket(std::uint32_t frames) = 0;
};

// Moves every waiting packet of `reader` into `source`. A packet is handed back even when
// converting it fails; the backlog limit is checked after each packet.
void drainAudioSource(AudioSource& source, AudioPacketReader& reader);

}  // namespace kelo::recorder
