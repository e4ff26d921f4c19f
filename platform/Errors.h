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
    explicit DayvaneError(const QString &message) : std::runtime_error(message.toStdString()) { }
    explicit DayvaneError(const std::string &message) : std::runtime_error(message) { }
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

// A record file whose records do not read to its end under the right key: a
// record claims more data than the file holds, a header in the middle is not
// a header, or the file ends inside one. Nothing is written into such a file;
// its readable records can be recovered with the salvage step.
class EDamagedFile : public DayvaneError {
public:
    EDamagedFile(const QString &message, const QString &fileName, qint64 offset)
        : DayvaneError(message), fileName(fileName), offset(offset)
    { }
    QString fileName;
    qint64 offset; // where the readable records end
};

// A rich-text stream that cannot be written or read ("Failed to save stream.",
// "Failed to load stream.").
class EOutOfResources : public DayvaneError {
public:
    using DayvaneError::DayvaneError;
};
