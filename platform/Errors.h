#pragma once
// The exceptions that the record store, the rich-text layer and the platform
// stand-ins raise. Callers let them pass; the application catches them in one
// place (its event-loop error hook), shows the message and goes on.

#include <stdexcept>
#include <string>

#include <QString>

// Base of every error this system raises on purpose. The message is UTF-8 and
// meant for the user.
class DayvaneError : public std::runtime_error {
public:
    explicit DayvaneError(const QString &message) : std::runtime_error(message.toStdString()) {}
    explicit DayvaneError(const std::string &message) : std::runtime_error(message) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// An operation that the data does not allow: a record file read with the wrong
// key ("Invalid password.") or a file that is not a record file ("Invalid file
// format.").
class EInvalidOperation : public DayvaneError {
public:
    using DayvaneError::DayvaneError;
};

// A file that cannot be opened, created, written or replaced.
class EFileError : public DayvaneError {
public:
    using DayvaneError::DayvaneError;
};

// A rich-text stream that cannot be written or read ("Failed to save stream.",
// "Failed to load stream.").
class EOutOfResources : public DayvaneError {
public:
    using DayvaneError::DayvaneError;
};

