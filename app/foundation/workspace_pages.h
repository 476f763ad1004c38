#pragma once

#include "app/foundation/json.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kelo {

class AppSession;
class WorkspaceScreen;

// Runs the sign-in form over the current page and completes when it closes.
using SignInAction = std::function<QCoro::Task<void>()>;

// An open pre-join page as the workspace sees it.
struct PreJoinPage {
    QPointer<QWidget> widget;
    // Offers a join code that arrived from outside; false when the page does not take it
    // (it is not the top page). A busy page takes the code and ignores it.
    std::function<bool(const QString& code)> acceptJoinCode;
};

// What the AI workspace is opened with besides the session. The workspace's own entry
// passes none; the meeting notes pass their text and a check that the notes are still
// open, and await the text the page is popped with (a QString, or none).
struct AiWorkspaceRequest {
    QString selectedText;
    std::function<bool()> isAvailable;
};

// The screens that the workspace opens but that other parts of the application provide.
// The composition root fills in each one as its screen exists; an empty factory leaves its
// entry disabled and marked as not available yet. Every factory returns a new page for the
// workspace's page navigator, which owns it from then on.
struct WorkspacePages {
    // The pre-join page for a meeting, its code field filled with `initialCode`.
    std::function<PreJoinPage(AppSession&, std::optional<QString> initialCode)> preJoin;
    // The chat rooms screen; `promptSignIn` is the workspace's sign-in form.
    std::function<QWidget*(AppSession&, SignInAction promptSignIn)> chatRooms;
    // A page listing `workspace`'s meetings; popped with the picked meeting's code (QString).
    std::function<QWidget*(WorkspaceScreen& workspace)> meetingsPicker;
    // The meetings calendar over `meetings`; popped with the picked meeting's code (QString).
    std::function<QWidget*(AppSession&, std::vector<Json> meetings)> calendar;
    // The meeting history kept on this device; `userId` is none when signed out.
    std::function<QWidget*(std::optional<QString> userId, bool onRecordings)> localHistory;
    std::function<QWidget*(AppSession&)> personalWhiteboard;
    std::function<QWidget*(AppSession&, std::optional<AiWorkspaceRequest>)> aiWorkspace;
    // The content under the top bar (welcome area, action cards, meetings list).
    std::function<QWidget*(WorkspaceScreen& workspace)> homeContent;
};

}  // namespace kelo
