// The count-down shown while the client quits: it ends the program after about 25 s even when a
// station never answers the log-off. Owned by the main window.
#pragma once

#include <QDialog>
#include <QPointer>

class QProgressBar;
class QTimer;

class zv_quit_progress : public QDialog
{
    Q_OBJECT

public:
    zv_quit_progress(QWidget* parent, QString title);

    QPointer<QProgressBar> m_bar;
    qint16 m_ticks = 0;
    QTimer* m_timer = nullptr;

public slots:
    void update_progress_bar();
};
