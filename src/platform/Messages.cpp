/*
 * Shows modal message boxes under the program's title, each through run(), which forces plain text
 * before exec(). ask() returns true only for Yes, and runGuarded() turns an exception from a
 * command into an error box.
 */
#include "Messages.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace {
const QString kTitle = QStringLiteral("Browser Tavex");
} // namespace

namespace Messages {

namespace {

// Messages carry names a page or server chose ("<span style=...>setup.sh"):
// they are shown as written, never taken for markup.
int run(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

} // namespace

void show(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Information, kTitle, text, QMessageBox::Ok, parent);
    run(box);
}

void error(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, kTitle, text, QMessageBox::Ok, parent);
    run(box);
}

bool ask(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, kTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default, so pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return run(box) == QMessageBox::Yes;
}

void runGuarded(QWidget *parent, const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &e) {
        error(parent, QString::fromStdString(e.what()));
    } catch (...) {
        // Exceptions not derived from std::exception carry no message, so a fixed one is shown.
        error(parent, QStringLiteral("An unexpected error occurred."));
    }
}

} // namespace Messages
