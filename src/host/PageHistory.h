#pragma once

#include <QByteArray>

class QWebEngineView;

// A page's back/forward list in the engine's own serialised form.
namespace PageHistory {

QByteArray save(const QWebEngineView *view);
// Replaces the view's list with a saved one and loads its current entry.
// False, with the view untouched, for an empty or unreadable list.
bool restore(QWebEngineView *view, const QByteArray &saved);

} // namespace PageHistory
