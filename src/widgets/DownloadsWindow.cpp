/*
 * Shows a downloads model in a window of its own and acts on its current row. Pause, Resume and
 * Cancel are only asked for through signals that carry the row. Open and Show in Folder act on the
 * row's file here and report a failure in a message. updateButtons() reads the current row's roles
 * and runs again whenever the current row changes or the model's data or rows change, so each
 * button's state follows the download.
 */
#include "DownloadsWindow.h"

#include "ProgressDelegate.h"
#include "platform/FileManager.h"
#include "platform/Messages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

DownloadsWindow::DownloadsWindow(QAbstractItemModel *model, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_model(model)
    , m_list(new QTreeView(this))
    , m_pauseResume(new QPushButton(tr("&Pause"), this))
    , m_cancel(new QPushButton(tr("&Cancel"), this))
    , m_open(new QPushButton(tr("&Open"), this))
    , m_showInFolder(new QPushButton(tr("Show in &Folder"), this))
    , m_clear(new QPushButton(tr("C&lear List"), this))
{
    setWindowTitle(tr("Downloads"));
    setObjectName(QStringLiteral("DownloadsWindow"));
    resize(640, 260);

    m_list->setModel(model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The delegate draws the progress column from ProgressRole.
    m_list->setItemDelegateForColumn(ProgressColumn, new ProgressDelegate(ProgressRole, m_list));
    // Only the name column stretches, so the progress column keeps its 160 pixels when the window
    // is resized.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_list->setColumnWidth(ProgressColumn, 160);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_pauseResume, m_cancel, m_open, m_showInFolder})
        buttons->addWidget(button);
    // The stretch pushes Clear List to the right, apart from the buttons that act on the chosen
    // row.
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_pauseResume, &QPushButton::clicked, this, &DownloadsWindow::pauseOrResume);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (currentRow() >= 0)
            emit cancelRequested(currentRow());
    });
    // The file is checked first, so a moved or deleted download gets its own message rather than
    // the one about a missing program.
    connect(m_open, &QPushButton::clicked, this, [this] {
        const QString file = currentFile();
        if (file.isEmpty())
            return;
        // The desktop says nothing when it cannot open a file: we do.
        if (!QFileInfo(file).isFile())
            Messages::error(this, tr("%1 cannot be opened: it is no longer there.").arg(file));
        else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            Messages::error(this, tr("%1 cannot be opened: the desktop has no program for it.").arg(file));
    });
    // Activating a row works like the Open button. click() does nothing while the button is
    // disabled, so a row without a file opens nothing.
    connect(m_list, &QTreeView::activated, m_open, &QPushButton::click);
    connect(m_showInFolder, &QPushButton::clicked, this, [this] {
        if (const QString file = currentFile(); !file.isEmpty() && !showInFileManager(file))
            Messages::error(this, tr("%1 cannot be shown: the desktop has no file manager.").arg(file));
    });
    connect(m_clear, &QPushButton::clicked, this, &DownloadsWindow::clearRequested);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DownloadsWindow::updateButtons);
    connect(model, &QAbstractItemModel::dataChanged, this, &DownloadsWindow::updateButtons);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DownloadsWindow::updateButtons);
    connect(model, &QAbstractItemModel::modelReset, this, &DownloadsWindow::updateButtons);
    // Sets the buttons once for the starting selection, before any signal arrives.
    updateButtons();
}

int DownloadsWindow::currentRow() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DownloadsWindow::showRow(int row)
{
    m_list->setCurrentIndex(m_model->index(row, NameColumn));
    // The flag is set only for this show and cleared afterwards, so a later show by the user
    // activates the window as usual.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    raise();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

QString DownloadsWindow::currentFile() const
{
    const int row = currentRow();
    // Empty when no row is chosen, and also when the model gives no file for the row.
    return row < 0 ? QString() : m_model->index(row, NameColumn).data(FileRole).toString();
}

void DownloadsWindow::pauseOrResume()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // When a row could do both, pausing wins.
    if (m_model->index(row, NameColumn).data(CanPauseRole).toBool())
        emit pauseRequested(row);
    else if (m_model->index(row, NameColumn).data(CanResumeRole).toBool())
        emit resumeRequested(row);
}

void DownloadsWindow::updateButtons()
{
    const int row = currentRow();
    // With no current row the index is invalid and its data reads as false and empty, so every
    // button is disabled and the label reads Pause.
    const QModelIndex item = row < 0 ? QModelIndex() : m_model->index(row, NameColumn);
    const bool canResume = item.data(CanResumeRole).toBool();
    // One button serves both states: it reads Resume when the download can resume, else Pause, and
    // it is enabled when either is possible.
    m_pauseResume->setText(canResume ? tr("&Resume") : tr("&Pause"));
    m_pauseResume->setEnabled(canResume || item.data(CanPauseRole).toBool());
    m_cancel->setEnabled(item.data(CanCancelRole).toBool());
    const bool hasFile = !item.data(FileRole).toString().isEmpty();
    m_open->setEnabled(hasFile);
    m_showInFolder->setEnabled(hasFile);
}
