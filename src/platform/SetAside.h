#pragma once

#include <QString>

// Moves a file of the user's that cannot be used out of the way, to
// "<file>.unreadable-<date and time>" (with "-2", "-3", ... when that name is
// taken), so it is kept for the user to inspect. Answers the new name, or an
// empty string when the file could not be moved.
QString setAside(const QString &file);
