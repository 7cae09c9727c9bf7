#pragma once

#include <stdexcept>

#include <QString>

// A failed engine call. Commands let it travel up to the command guard,
// which shows its text in a message box.
class EngineError : public std::runtime_error
{
public:
    explicit EngineError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};
