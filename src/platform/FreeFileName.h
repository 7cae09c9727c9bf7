#pragma once

#include <QString>

#include <functional>

// The path itself when nothing holds it, else the first free numbered form
// in the same folder: "report.txt", "report (2).txt", "report (3).txt", ...
// A number goes before the extension, and before both parts of a ".tar.*"
// one ("logs (2).tar.gz"). taken says whether a path is held; by default a
// path is held when something exists there.
QString freeFileName(const QString &path, const std::function<bool(const QString &)> &taken = {});
