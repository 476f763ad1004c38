#include "app/foundation/sign_in.h"

#include "app/foundation/app_session.h"
#include "app/foundation/rest_client.h"
#include "app/foundation/session_store.h"

namespace kelo {

QCoro::Task<Json> postAuthCredentials(RestClient& client, bool createAccount, QString name,
                                      QString email, QString password) {
    Json body = Json::object();
    if (createAccount) body["name"] = name;
    body["email"] = email;
    body["password"] = password;
    co_return co_await restRequest(client, QStringLiteral("POST"),
                                   createAccount ? QStringLiteral("/auth/register")
                                                 : QStringLiteral("/auth/login"),
                                   std::move(body));
}

QCoro::Task<void> signInWithCredentials(AppSession& session, bool createAccount, QString name,
                                        QString email, QString password) {
    Json answer = co_await postAuthCredentials(*session.restClient, createAccount, std::move(name),
                                               std::move(email), std::move(password));
    co_await saveSecureSession(session, std::move(answer));
}

}  // namespace kelo
