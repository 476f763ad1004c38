#pragma once

#include <QString>

#include <optional>

namespace kelo {

// Where a track's media comes from.
enum class TrackSource { unknown, camera, microphone, screenShare, screenShareAudio };

enum class TrackKind { audio, video };

enum class ConnectionState { disconnected, connecting, reconnecting, connected };

// Why a room stopped being connected, as the media server or the client reports it.
enum class DisconnectReason {
    unknown,
    clientInitiated,
    duplicateIdentity,
    serverShutdown,
    participantRemoved,
    roomDeleted,
    stateMismatch,
    joinFailure,
    migration,
    signalClose,
    roomClosed,
    userUnavailable,
    userRejected,
    connectionTimeout,
};

// A subscriber's choice among the layers a simulcast publisher sends.
enum class VideoQuality { low, medium, high };

struct VideoDimensions {
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const VideoDimensions&, const VideoDimensions&) = default;
};

// Encoder limits of one video layer.
struct VideoEncoding {
    int maxFramerate = 30;
    int maxBitrate = 0;  // bits per second
    friend bool operator==(const VideoEncoding&, const VideoEncoding&) = default;
};

struct VideoParameters {
    VideoDimensions dimensions;
    std::optional<VideoEncoding> encoding;
    friend bool operator==(const VideoParameters&, const VideoParameters&) = default;
};

TrackKind kindOfSource(TrackSource source);
QString toString(TrackSource source);
QString toString(TrackKind kind);
QString toString(ConnectionState state);
QString toString(DisconnectReason reason);

}  // namespace kelo
