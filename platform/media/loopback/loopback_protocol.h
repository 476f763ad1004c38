#pragma once

#include "platform/media/loopback/synthetic_video.h"
#include "platform/media/media_types.h"
#include "platform/media/remote_call_engine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace kelo {

// What the loopback server tells its clients, in the order it happened. It mirrors the
// signalling and data messages a LiveKit server sends; media frames do not travel here but
// straight from the publisher's capture to the subscribers' tracks.
struct LoopbackProtocol {
    struct TrackInfo {
        QString sid;
        QString name;
        TrackSource source = TrackSource::unknown;
        bool muted = false;
        std::optional<VideoDimensions> dimensions;
        bool simulcast = false;
        // The publisher's capture; none for audio.
        std::shared_ptr<SyntheticVideoSource> video;

        TrackKind kind() const { return kindOfSource(source); }
    };

    struct ParticipantInfo {
        QString sid;
        QString identity;
        QString name;
        QString metadata;
        QList<TrackInfo> tracks;
    };

    struct Joined {
        QString roomName;
        QString serverVersion;
        ParticipantInfo self;
        QList<ParticipantInfo> others;
        bool canSubscribe = true;
        QStringList activeSpeakers;
    };
    struct ParticipantJoined {
        ParticipantInfo participant;
    };
    struct ParticipantLeft {
        QString identity;
    };
    // `identity` may be the receiver's own: its publication was accepted.
    struct TrackPublished {
        QString identity;
        TrackInfo track;
    };
    struct TrackUnpublished {
        QString identity;
        QString sid;
    };
    struct TrackMuted {
        QString identity;
        QString sid;
        bool muted = false;
    };
    struct Subscribed {
        QString identity;
        QString sid;
        VideoDimensions layer;
    };
    struct SubscriptionEnded {
        QString identity;
        QString sid;
    };
    struct SubscriptionPermission {
        bool allowed = true;
    };
    struct LayerChanged {
        QString identity;
        QString sid;
        VideoDimensions layer;
    };
    struct Data {
        QString senderIdentity;  // empty: sent by the server
        QByteArray payload;
        QString topic;
    };
    struct RpcRequest {
        QString callerIdentity;
        RpcRequestPacket packet;
    };
    struct RpcAck {
        RpcAckPacket packet;
    };
    struct RpcResponse {
        RpcResponsePacket packet;
    };
    struct ActiveSpeakers {
        QStringList identities;
    };
    struct Reconnecting {};
    struct Reconnected {};
    struct Left {
        DisconnectReason reason = DisconnectReason::unknown;
    };
    // The answer to one of the client's requests, after the updates it caused; an empty
    // error is success.
    struct Reply {
        quint64 requestId = 0;
        QString error;
    };

    using Message =
        std::variant<Joined, ParticipantJoined, ParticipantLeft, TrackPublished, TrackUnpublished,
                     TrackMuted, Subscribed, SubscriptionEnded, SubscriptionPermission,
                     LayerChanged, Data, RpcRequest, RpcAck, RpcResponse, ActiveSpeakers,
                     Reconnecting, Reconnected, Left, Reply>;

    // The client end of one connection, as the server sees it.
    class Endpoint {
    public:
        virtual ~Endpoint() = default;
        // Queues a message; the client handles it from the event loop after `delay`, and never
        // before a message queued earlier.
        virtual void deliver(Message message, std::chrono::milliseconds delay) = 0;
        // The server is going away; the client must not call it again.
        virtual void serverClosed() = 0;
    };
};

}  // namespace kelo
