#pragma once

#include <QString>

#include <exception>
#include <string>

namespace kelo {

// A refusal of the media-room library: connecting with a bad token, publishing without
// the right to, a second handler for a remote-call method, an operation on a room that is
// not connected. The message is English, in the library's own words.
class MediaError : public std::exception {
public:
    explicit MediaError(QString message)
        : message_(std::move(message)), text_(message_.toStdString()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    QString message_;
    std::string text_;
};

}  // namespace kelo
