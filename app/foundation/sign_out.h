#pragma once

#include <qcoro/qcorotask.h>

namespace kelo {

class AppSession;

// Ends the signed-in session on the server ("/auth/logout" with the refresh token) and on
// this device. Never fails: the device forgets the session even when the server cannot be
// reached. Does nothing more when another account signs in meanwhile.
QCoro::Task<void> signOut(AppSession& session);

}  // namespace kelo
