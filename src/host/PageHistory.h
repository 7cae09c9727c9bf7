#pragma once

#include <QByteArray>
#include <QString>

class QWebEngineView;
struct Session;

// A page's back/forward list in the engine's own serialised form.
namespace PageHistory {

// The view's list, whole when it is no larger than limit; else only its
// current entry, when that is; else nothing, and the page is kept by its
// address alone.
QByteArray save(const QWebEngineView *view, qsizetype limit);
// Replaces the view's list with a saved one and loads its current entry.
// False, with the view untouched, for an empty list or one that is not whole
// as the engine writes it (HistoryStream::check): the engine never sees it.
bool restore(QWebEngineView *view, const QByteArray &saved);

// Leaves out every list of session that does not unpack or is not whole;
// their pages come back from their addresses. Answers why the first was
// left out, naming its page, or nothing when every list is sound.
QString dropDamaged(Session &session);

} // namespace PageHistory
