#pragma once

#include "platform/core/clock.h"
#include "platform/core/shared_promise.h"
#include "platform/media/loopback/loopback_protocol.h"
#include "platform/media/media_room.h"
#include "platform/media/remote_call_engine.h"

#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kelo {

class LoopbackDesktopCapturer;
class LoopbackServer;

// A client of the loopback server, behaving as a LiveKit client does. Everything the
// server sends waits in one inbox and is handled from the event loop in order, so the
// room's state and signals change only between the caller's own calls.
class LoopbackRoom final : public MediaRoom, private LoopbackProtocol::Endpoint {
    Q_OBJECT

public:
    LoopbackRoom(LoopbackServer& server, LoopbackDesktopCapturer& capturer, RoomOptions options,
                 QObject* parent = nullptr);
    ~LoopbackRoom() override;

    QCoro::Task<void> connectToServer(QString url, QString token,
                                      ConnectOptions options = {}) override;
    QCoro::Task<void> disconnectFromServer() override;

    ConnectionState connectionState() const override { return state_; }
    QString name() const override { return name_; }
    QString serverVersion() const override { return serverVersion_; }
    const RoomOptions& options() const override { return options_; }

    std::shared_ptr<LocalParticipant> localParticipant() const override;
    QList<std::shared_ptr<RemoteParticipant>> remoteParticipants() const override;
    std::shared_ptr<RemoteParticipant> remoteParticipant(const QString& identity) const override;
    QList<std::shared_ptr<Participant>> activeSpeakers() const override { return speakers_; }

    void registerRpcMethod(const QString& method, RpcHandler handler) override;
    void unregisterRpcMethod(const QString& method) override;

private:
    class LocalParticipantImpl;
    class RemoteParticipantImpl;
    class LocalPublicationImpl;
    class RemotePublicationImpl;
    using Message = LoopbackProtocol::Message;
    using InboxItem = std::variant<Message, std::function<void()>>;

    void deliver(Message message, std::chrono::milliseconds delay) override;
    void serverClosed() override;

    // Local updates queue behind what the server already sent, so they keep their order.
    void post(std::function<void()> work);
    void enqueue(InboxItem item, std::chrono::milliseconds delay);
    void scheduleDrain();
    void drain();
    void dropServerMessages();

    void on(const LoopbackProtocol::Joined& m);
    void on(const LoopbackProtocol::ParticipantJoined& m);
    void on(const LoopbackProtocol::ParticipantLeft& m);
    void on(const LoopbackProtocol::TrackPublished& m);
    void on(const LoopbackProtocol::TrackUnpublished& m);
    void on(const LoopbackProtocol::TrackMuted& m);
    void on(const LoopbackProtocol::Subscribed& m);
    void on(const LoopbackProtocol::SubscriptionEnded& m);
    void on(const LoopbackProtocol::SubscriptionPermission& m);
    void on(const LoopbackProtocol::LayerChanged& m);
    void on(const LoopbackProtocol::Data& m);
    void on(const LoopbackProtocol::RpcRequest& m);
    void on(const LoopbackProtocol::RpcAck& m);
    void on(const LoopbackProtocol::RpcResponse& m);
    void on(const LoopbackProtocol::ActiveSpeakers& m);
    void on(const LoopbackProtocol::Reconnecting& m);
    void on(const LoopbackProtocol::Reconnected& m);
    void on(const LoopbackProtocol::Left& m);
    void on(const LoopbackProtocol::Reply& m);

    void setState(ConnectionState state);
    // Emits the signals in turn and then `changed`, stopping as soon as a receiver has
    // destroyed the room.
    void announce(const std::vector<std::function<void()>>& emitters);
    void finishDisconnect(DisconnectReason reason);
    // Ends what the connection held: waiting calls, local capture, remote subscriptions.
    void releaseMedia();
    void failWaiting(const QString& message);
    std::shared_ptr<RemoteParticipantImpl> remote(const QString& identity) const;
    std::shared_ptr<RemoteParticipantImpl> makeRemote(
        const LoopbackProtocol::ParticipantInfo& info);
    QList<std::shared_ptr<Participant>> resolveSpeakers(const QStringList& identities) const;

    // Sends one request the server answers with a Reply; completes with that answer.
    QCoro::Task<void> request(
        std::function<void(LoopbackServer&, quint64 connection, quint64 id)> send);

    LoopbackServer* server_;
    LoopbackDesktopCapturer& capturer_;
    Clock& clock_;
    RoomOptions options_;
    ConnectionState state_ = ConnectionState::disconnected;
    quint64 connection_ = 0;
    bool autoSubscribe_ = true;
    bool canSubscribe_ = true;
    QString name_;
    QString serverVersion_;
    std::shared_ptr<LocalParticipantImpl> local_;
    std::vector<std::shared_ptr<RemoteParticipantImpl>> remotes_;
    QList<std::shared_ptr<Participant>> speakers_;
    std::optional<SharedPromise<void>> joining_;
    std::optional<SharedPromise<void>> leaving_;
    std::map<quint64, SharedPromise<void>> replies_;
    quint64 nextRequest_ = 1;

    struct Queued {
        std::chrono::milliseconds due;
        InboxItem item;
    };
    std::deque<Queued> inbox_;
    std::chrono::milliseconds lastDue_{0};
    bool drainPosted_ = false;
    std::unique_ptr<ClockTimer> drainTimer_;
    std::unique_ptr<ClockTimer> firedDrainTimer_;

    RemoteCallEngine rpc_;
};

}  // namespace kelo
