#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QNetworkAccessManager;

namespace kelo {

// Up to two upper-case initials of a display name; "?" for a blank name.
QString avatarInitials(const QString& displayName);

// The address an avatar image may be loaded from: `address` resolved against the API
// base URL, accepted only on the API's own scheme, host and port over http(s) and without
// user information. None for a missing, blank or refused address.
std::optional<QString> resolveAvatarUrl(const QString& apiBaseUrl,
                                        const std::optional<QString>& address);

// A circle of 2 × radius showing the user's photo, or their initials while the photo
// loads, when it cannot be loaded and when its address is refused. The display name is
// its accessible label.
class UserAvatar : public QWidget {
    Q_OBJECT

public:
    // `network` may be null: the avatar then always shows the initials.
    UserAvatar(qreal radius, QNetworkAccessManager* network, QString apiBaseUrl,
               QWidget* parent = nullptr);

    void setUser(const QString& displayName, const std::optional<QString>& avatarAddress);
    QString initials() const { return initials_; }
    // Whether a photo is drawn instead of the initials.
    bool showsPhoto() const { return !photo_.isNull(); }
    // The decoded photo's size: its shorter side is round(6 × radius).
    QSize photoSize() const { return photo_.size(); }
    qreal radius() const { return radius_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A photo finished loading (for tests and screenshots).
    void photoLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadPhoto(QString url);

    qreal radius_;
    QPointer<QNetworkAccessManager> network_;
    QString apiBaseUrl_;
    QString initials_;
    QString photoUrl_;
    QImage photo_;
    quint64 loadGeneration_ = 0;
};

}  // namespace kelo
