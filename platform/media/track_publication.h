#pragma once

#include "platform/media/media_types.h"
#include "platform/media/track.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <memory>
#include <optional>

namespace kelo {

// A track as the room announces it: present for every participant who can see it, with
// the track itself only where the media flows (always for a local publication, while
// subscribed for a remote one).
class TrackPublication {
public:
    virtual ~TrackPublication() = default;

    virtual QString sid() const = 0;
    virtual QString name() const = 0;
    virtual TrackKind kind() const = 0;
    virtual TrackSource source() const = 0;
    virtual bool isMuted() const = 0;
    // The published picture size of a video track; empty for audio.
    virtual std::optional<VideoDimensions> dimensions() const = 0;
    virtual std::shared_ptr<Track> track() const = 0;

    std::shared_ptr<VideoTrack> videoTrack() const;
    std::shared_ptr<AudioTrack> audioTrack() const;
};

class LocalTrackPublication : public TrackPublication {};

class RemoteTrackPublication : public TrackPublication {
public:
    // Whether this participant asked to receive the track (automatically or by setSubscribed).
    virtual bool isDesired() const = 0;
    // Whether the track is being received; track() is set exactly then.
    virtual bool isSubscribed() const = 0;
    // Whether the media server lets this participant receive the track.
    virtual bool subscriptionAllowed() const = 0;

    // Asks the server to start or stop sending the track; completes when the request is
    // sent. The track arrives or leaves with the room's trackSubscribed/trackUnsubscribed.
    virtual QCoro::Task<void> setSubscribed(bool subscribed) = 0;
    // The largest picture this participant wants of a video track; the server picks the
    // smallest layer that covers it.
    virtual QCoro::Task<void> setVideoDimensions(VideoDimensions dimensions) = 0;
    virtual QCoro::Task<void> setVideoQuality(VideoQuality quality) = 0;
};

}  // namespace kelo
