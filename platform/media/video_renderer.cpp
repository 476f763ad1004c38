#include "platform/media/video_renderer.h"

namespace kelo {

VideoRenderer::VideoRenderer(QObject* parent) : QObject(parent) {}

VideoRenderer::~VideoRenderer() {
    if (track_) track_->removeSink(this);
}

void VideoRenderer::setTrack(std::shared_ptr<VideoTrack> track) {
    if (track == track_) return;
    if (track_) track_->removeSink(this);
    track_ = std::move(track);
    frame_ = VideoFrame{};
    setValue(VideoRendererValue{});
    if (track_) track_->addSink(this);
}

void VideoRenderer::onFrame(const VideoFrame& frame) {
    frame_ = frame;
    setValue({frame.image.width(), frame.image.height(), frame.rotation, !frame.image.isNull()});
    emit frameChanged();
}

void VideoRenderer::setValue(VideoRendererValue value) {
    if (value == value_) return;
    value_ = value;
    emit valueChanged();
}

}  // namespace kelo
