#pragma once

#include "platform/core/clock.h"
#include "platform/media/remote_call.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelo {

// The three packets of LiveKit's remote-call exchange, whatever carries them.
struct RpcRequestPacket {
    QString id;
    QString method;
    QString payload;
    std::chrono::milliseconds responseTimeout{0};
    int version = 1;
};

struct RpcAckPacket {
    QString requestId;
};

struct RpcResponsePacket {
    QString requestId;
    // Exactly one of the two is set.
    std::optional<QString> payload;
    std::optional<RemoteCallError> error;
};

// Both ends of the remote-call contract for one client, independent of the transport: the
// caller's checks, acknowledgement and response time-outs on a Clock, and the callee's
// acknowledgement, method registry and mapping of handler failures. A room implementation
// feeds it the packets it receives and gives it a way to send them.
class RemoteCallEngine {
public:
    struct Transport {
        // False when the packet could not be handed to the transport.
        std::function<bool(const QString& destination, const RpcRequestPacket&)> sendRequest;
        std::function<void(const QString& destination, const RpcAckPacket&)> sendAck;
        std::function<void(const QString& destination, const RpcResponsePacket&)> sendResponse;
    };

    RemoteCallEngine(Clock& clock, Transport transport);
    // Calls still waiting fail with recipientDisconnected.
    ~RemoteCallEngine();
    RemoteCallEngine(const RemoteCallEngine&) = delete;
    RemoteCallEngine& operator=(const RemoteCallEngine&) = delete;

    void registerMethod(const QString& method, RpcHandler handler);
    void unregisterMethod(const QString& method);
    bool hasMethod(const QString& method) const;

    // The server version from the join answer; calls are refused below 1.8.0.
    void setServerVersion(QString version);

    QCoro::Task<QString> perform(PerformRpcParams params);

    void handleRequest(const QString& callerIdentity, const RpcRequestPacket& request);
    void handleAck(const RpcAckPacket& ack);
    void handleResponse(const RpcResponsePacket& response);
    // Fails the calls waiting on that participant with recipientDisconnected.
    void handleParticipantLeft(const QString& identity);
    // Fails every call still waiting; used when this client leaves the room.
    void failAll(const RemoteCallError& error);

    int pendingCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Whether a dotted version ("1.7.2", "1.8.0-rc1") is older than `minimum`.
bool isVersionOlder(const QString& version, const QString& minimum);

}  // namespace kelo
