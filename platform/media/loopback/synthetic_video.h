#pragma once

#include "platform/core/clock.h"
#include "platform/media/media_types.h"
#include "platform/media/track.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kelo {

enum class SyntheticPattern { camera, screen };

// Paints one frame of the moving test pattern: `frameIndex` moves it along, `label` names
// the participant or the shared source. Sizes are painted directly, never scaled.
QImage paintSyntheticFrame(SyntheticPattern pattern, const QString& label, VideoDimensions size,
                           quint64 frameIndex);

// The capture of a loopback camera or screen share: a test pattern at the published size
// and frame rate, driven by a Clock. It paints only while a consumer is attached and it is
// not paused, and paints each distinct consumer size once per frame.
class SyntheticVideoSource : public std::enable_shared_from_this<SyntheticVideoSource> {
public:
    SyntheticVideoSource(Clock& clock, SyntheticPattern pattern, QString label,
                         VideoDimensions size, int frameRate);
    ~SyntheticVideoSource();
    SyntheticVideoSource(const SyntheticVideoSource&) = delete;
    SyntheticVideoSource& operator=(const SyntheticVideoSource&) = delete;

    // One receiver of frames at its own size; detaches when destroyed.
    class Consumer {
    public:
        ~Consumer();
        void setSize(VideoDimensions size) { size_ = size; }
        VideoDimensions size() const { return size_; }

    private:
        friend class SyntheticVideoSource;
        Consumer(std::shared_ptr<SyntheticVideoSource> source, VideoDimensions size,
                 std::function<void(const VideoFrame&)> onFrame);

        std::shared_ptr<SyntheticVideoSource> source_;
        VideoDimensions size_;
        std::function<void(const VideoFrame&)> onFrame_;
    };

    static std::unique_ptr<Consumer> attach(const std::shared_ptr<SyntheticVideoSource>& source,
                                            VideoDimensions size,
                                            std::function<void(const VideoFrame&)> onFrame);

    VideoDimensions size() const { return size_; }
    int frameRate() const { return frameRate_; }
    SyntheticPattern pattern() const { return pattern_; }
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    quint64 framesPainted() const { return framesPainted_; }

private:
    void consumersChanged();
    void schedule();
    void tick();

    Clock& clock_;
    SyntheticPattern pattern_;
    QString label_;
    VideoDimensions size_;
    int frameRate_;
    bool paused_ = false;
    quint64 frameIndex_ = 0;
    quint64 framesPainted_ = 0;
    std::vector<Consumer*> consumers_;
    std::unique_ptr<ClockTimer> timer_;
    // The timer that is firing now; it is let go only when the next one has fired.
    std::unique_ptr<ClockTimer> firedTimer_;
};

}  // namespace kelo
