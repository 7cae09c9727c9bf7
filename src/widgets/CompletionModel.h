#pragma once

#include "platform/HistoryIndex.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class HistoryStore;
class QThread;

// The suggestions for what is typed in the address box: the typed addresses
// that match, in their order, then the visited pages that match, most
// visited and most recently visited first.
//
// The history is read into an index on a thread of its own, so the first
// keystroke does not wait for a large history; until it is ready the typed
// addresses are offered alone. Visits recorded later are added as they come.
class CompletionModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { UrlRole = Qt::UserRole, TitleRole, TypedRole };
    static constexpr int kDefaultLimit = 10;

    // history may be none: then only typed addresses are offered.
    explicit CompletionModel(HistoryStore *history, QObject *parent = nullptr);
    ~CompletionModel() override;

    // Where the typed addresses come from (the address box's list).
    void setTypedUrls(std::function<QStringList()> source) { m_typedUrls = std::move(source); }
    void setLimit(int limit) { m_limit = limit; }

    // Fills the rows for text.
    void complete(const QString &text);
    QString text() const { return m_text; }
    // Whether the history index is ready.
    bool isIndexed() const { return m_index != nullptr; }
    // Whether the history is being read into an index (a first one, or one
    // built afresh after many new visits).
    bool isBuilding() const { return m_indexer != nullptr; }
    // Reads the history again (it was cleared); the rows follow.
    void reindex();

    // What text becomes when completed inline with the best row: text
    // followed by the rest of that row's address, in the form the user
    // began to type (with or without scheme and "www."); text itself when
    // the best row's address does not start with it.
    QString inlineCompletion(const QString &text) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

signals:
    // The history index is ready (the rows for the current text were refreshed).
    void indexed();

private:
    struct Row
    {
        QString url;
        QString title;
        bool typed = false;
        bool byAddress = true;
    };
    static constexpr int kRebuildAfterKeys = 20000;
    void startIndexing();
    void catchUp();
    QList<Row> rowsFor(const QString &text);

    HistoryStore *m_history = nullptr;
    std::function<QStringList()> m_typedUrls;
    std::shared_ptr<HistoryIndex> m_index;
    QThread *m_indexer = nullptr;
    quint64 m_clearCount = 0;
    int m_limit = kDefaultLimit;
    QString m_text;
    QList<Row> m_rows;
};
