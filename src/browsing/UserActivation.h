#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>

class QWebEngineView;

// Whether the user lately did something in a page: pressed a key or a
// mouse button in its engine's widget, or had the program send it to an
// address (the address box, a favourite, the command line). A page may ask
// for something that interrupts the user (a save dialog, say) only right
// after that; taking the activation uses it up, so one press gets one
// dialog however often the page asks. Events a program sends itself do not
// count: only those from the window system.
class UserActivation : public QObject
{
    Q_OBJECT

public:
    // How long an activation lasts unused.
    static constexpr qint64 kLifetimeMs = 10000;

    // The one watcher, listening to the whole application from first use.
    static UserActivation &instance();

    // Whether view's page had the user's input within kLifetimeMs that has
    // not been taken yet.
    bool isActive(const QWebEngineView *view) const;
    // Takes the activation: the next isActive needs new input. True when
    // there was one.
    bool take(const QWebEngineView *view);
    // Counts as the user's input in view now.
    void grant(QWebEngineView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UserActivation();
    static bool isUserInput(const QEvent *event);

    QElapsedTimer m_clock;
    // When each page last had input, by its view.
    QHash<const QWebEngineView *, qint64> m_lastInput;
    QSet<const QWebEngineView *> m_watched; // views whose end we follow
};
