// A small window with one progress bar that a view opens for long operations of its content page.
// Owned by the view.
#pragma once

#include <QDialog>
#include <QPointer>

class QProgressBar;

class zv_progress_window : public QDialog
{
    Q_OBJECT

public:
    explicit zv_progress_window(QWidget* parent);

    // The title is the window title, optionally followed by "<|>" and a progress-bar format.
    void set_range_and_title(int range, QString title);
    // -1 hides the window; any other value moves the bar.
    void set_position(int position);

    QPointer<QProgressBar> m_bar;
};
