#include "AboutBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

const QString AboutBox::kMailAddress = QStringLiteral("mailto:browser-tavex@browser-tavex.invalid");
const QString AboutBox::kWebAddress = QStringLiteral("https://browser-tavex.invalid/");

namespace {
// A navy, underlined line the desktop opens (browser or mail program); a
// failure to open says nothing.
QLabel *linkLabel(const QString &address, const QString &shown, QWidget *parent)
{
    // Escaping both the target and the shown text keeps characters such as & or < from breaking
    // the rich-text markup.
    auto *label = new QLabel(parent);
    label->setText(QStringLiteral("<a href=\"%1\" style=\"color:#000080\">%2</a>")
                       .arg(address.toHtmlEscaped(), shown.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    // With this set, a click is handed to the desktop through QDesktopServices rather than emitted
    // as a signal.
    label->setOpenExternalLinks(true);
    label->setWordWrap(true);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}
} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::Tool)
{
    setWindowTitle(tr("About"));
    auto *layout = new QGridLayout(this);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    // Falls back to the style's computer icon when no application icon is set, so the icon label
    // is never empty.
    const QIcon programIcon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                                  : QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(32, 32));
    auto *name = new QLabel(QStringLiteral("Browser Tavex"), this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto *version = new QLabel(QStringLiteral(TAVEX_VERSION), this);
    version->setObjectName(QStringLiteral("Version"));
    auto *copyright = new QLabel(QStringLiteral("Copyright \u00a9 2024 the Browser Tavex authors"), this);
    copyright->setObjectName(QStringLiteral("Copyright"));
    m_mail = linkLabel(kMailAddress, kMailAddress, this);
    // These object names are what findChild or a style sheet would look the labels up by, so
    // renaming them changes what such lookups find.
    m_mail->setObjectName(QStringLiteral("Label1"));
    m_web = linkLabel(kWebAddress, kWebAddress, this);
    m_web->setObjectName(QStringLiteral("Comments"));
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Being the default button lets Enter close the dialog.
    ok->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // The icon spans rows 0–1 of column 0, with the name and version beside it; rows 2–5 span both
    // columns.
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(name, 0, 1);
    layout->addWidget(version, 1, 1);
    layout->addWidget(copyright, 2, 0, 1, 2);
    layout->addWidget(m_mail, 3, 0, 1, 2);
    layout->addWidget(m_web, 4, 0, 1, 2);
    layout->addWidget(ok, 5, 0, 1, 2, Qt::AlignHCenter);
}
