#pragma once

#include "app/foundation/app_session.h"
#include "app/foundation/rest_client.h"
#include "app/foundation/startup.h"
#include "platform/storage/memory_preferences_store.h"
#include "platform/storage/memory_secure_store.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_desktop_services.h"
#include "tests/support/manual_clock.h"
#include "tests/support/task_runner.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace kelo::test {

// The failure of a finished task, as the RestError it must be.
template <typename T>
RestError restErrorOf(const TaskState<T>& state) {
    if (!state.error) throw std::logic_error("the task did not fail");
    try {
        std::rethrow_exception(state.error);
    } catch (const RestError& error) {
        return error;
    }
}

// Runs `task` to its end and answers its RestError; fails the test when it succeeds.
template <typename T>
RestError expectRestError(QCoro::Task<T> task) {
    auto state = startTask(std::move(task));
    EXPECT_TRUE(pumpUntil([&] { return state->done; }));
    EXPECT_TRUE(state->error) << "the call succeeded";
    return restErrorOf(*state);
}

// A chat service that records its closing.
struct RecordingChatService final : HostedChatService {
    int stops = 0;
    bool fails = false;
    QCoro::Task<void> stopHosting() override {
        ++stops;
        if (fails) throw std::runtime_error("could not close");
        co_return;
    }
};

// An application state over in-memory stores, a manual clock and the fake backend.
struct SessionFixture : ::testing::Test {
    FakeBackend backend;
    ManualClock clock;
    QNetworkAccessManager network;
    MemorySecureStore secureStore{clock};
    MemoryPreferencesStore preferences;
    FakeDesktopServices desktop;
    std::unique_ptr<AppSession> session;
    int notifications = 0;

    SessionFixture() {
        network.setProxy(QNetworkProxy::NoProxy);
        AppPlatform platform;
        platform.secureStore = &secureStore;
        platform.preferences = &preferences;
        platform.desktop = &desktop;
        platform.clock = &clock;
        platform.network = &network;
        platform.apiBaseUrl = backend.baseUrl();
        session = std::make_unique<AppSession>(platform);
        createAppDependencies(*session);
        QObject::connect(session.get(), &AppSession::changed, [this] { ++notifications; });
    }

    RestClient& client() { return *session->restClient; }

    static Json sessionAnswer(const QString& userId, const QString& access,
                              std::optional<QString> refresh) {
        Json answer{{"user", {{"id", userId.toStdString()}, {"name", "User " + userId.toStdString()}}},
                    {"accessToken", access.toStdString()}};
        answer["refreshToken"] = refresh ? Json(refresh->toStdString()) : Json();
        return answer;
    }

    // Signs in as `userId` without going through the network or the secure store.
    void signInDirectly(const QString& userId, const QString& access, std::optional<QString> refresh) {
        session->user = Json{{"id", userId.toStdString()}};
        client().accessToken = access;
        session->refreshToken = std::move(refresh);
    }

    QString bearerOf(const FakeBackend::Request& request) const { return request.header("authorization"); }
};

}  // namespace kelo::test
