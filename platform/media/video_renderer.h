#pragma once

#include "platform/media/track.h"

#include <QObject>

#include <memory>

namespace kelo {

// What a renderer knows of the picture it shows; zero sizes until the first frame.
struct VideoRendererValue {
    int width = 0;
    int height = 0;
    int rotation = 0;
    bool renderVideo = false;
    friend bool operator==(const VideoRendererValue&, const VideoRendererValue&) = default;
};

// Keeps the latest frame of one video track for a view to paint. `frameChanged` follows
// every frame; `valueChanged` only when the size, the rotation or whether video is shown
// changes, so a view re-shapes itself only when it must.
class VideoRenderer final : public QObject, private VideoSink {
    Q_OBJECT

public:
    explicit VideoRenderer(QObject* parent = nullptr);
    ~VideoRenderer() override;

    // Shows `track` (none: shows nothing); the previous track is let go.
    void setTrack(std::shared_ptr<VideoTrack> track);
    const std::shared_ptr<VideoTrack>& track() const { return track_; }

    VideoRendererValue value() const { return value_; }
    const VideoFrame& frame() const { return frame_; }

signals:
    void frameChanged();
    void valueChanged();

private:
    void onFrame(const VideoFrame& frame) override;
    void setValue(VideoRendererValue value);

    std::shared_ptr<VideoTrack> track_;
    VideoFrame frame_;
    VideoRendererValue value_;
};

}  // namespace kelo
