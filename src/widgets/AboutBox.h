#pragma once

#include <QDialog>

class QLabel;

// "About": the program's icon, name and version, a copyright line and two
// clickable lines (mail and web) that the desktop opens.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    static const QString kMailAddress;
    static const QString kWebAddress;

    explicit AboutBox(QWidget *parent = nullptr);

    QLabel *mailLabel() const { return m_mail; }
    QLabel *webLabel() const { return m_web; }

private:
    QLabel *m_mail = nullptr;
    QLabel *m_web = nullptr;
};
