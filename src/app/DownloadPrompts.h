#pragma once

#include <QObject>
#include <QString>

class QWidget;
struct DownloadAnswer;
struct DownloadOffer;

// The user's side of downloads: asks where each one goes with the save
// dialog, shows how far it got in the status text and says when it failed.
class DownloadPrompts : public QObject
{
    Q_OBJECT

public:
    explicit DownloadPrompts(QWidget *window, QObject *parent = nullptr);

signals:
    void statusTextChanged(const QString &text);

private:
    void askLocation(const DownloadOffer &offer, DownloadAnswer *answer);
    void showProgress(const QString &path, qint64 received, qint64 total);
    void showFinished(const QString &path);
    void showFailed(const QString &what, const QString &reason);

    QWidget *m_window;
    QString m_folder; // where the last download went; the next dialog starts there
};
