#include "HeapTrim.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapTrim {

namespace {

constexpr int kQuietMs = 1500;   // after the last request
constexpr int kLongestMs = 6000; // after the first unanswered request

QTimer *pendingTimer()
{
    static QPointer<QTimer> timer;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [] { now(); });
    }
    return timer;
}

QDeadlineTimer &latest()
{
    static QDeadlineTimer deadline(QDeadlineTimer::Forever);
    return deadline;
}

} // namespace

void soon()
{
    QTimer *timer = pendingTimer();
    if (!timer) {
        now();
        return;
    }
    if (!timer->isActive())
        latest().setRemainingTime(kLongestMs);
    timer->start(int(std::min<qint64>(kQuietMs, std::max<qint64>(0, latest().remainingTime()))));
}

bool now()
{
    if (QTimer *timer = pendingTimer())
        timer->stop();
#if defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

} // namespace HeapTrim
