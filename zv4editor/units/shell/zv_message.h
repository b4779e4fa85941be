// A non-modal message box that stays on top: the main window has one and every view has its own, into
// which the view's pages write through msg_display.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class QLabel;

class zv_message : public QDialog
{
    Q_OBJECT

public:
    zv_message(QWidget* parent, QString title, QString button_text);

    // Shows the text, without the focus while someone types elsewhere; an empty text hides the box.
    void display(QString text);
    // Someone types into a field of another window: an editable one that had a key lately.
    static bool typing_elsewhere(const QWidget* box);

    QLabel* m_label = nullptr;
    // The window manager may not raise the box at once while another window takes the focus: it is
    // made active once more a little later, unless it was hidden meanwhile.
    QTimer m_activation;

public slots:
    void make_active();

protected:
    // Return, Enter and Escape answer the box; a command key (Ctrl+S, F1) goes back to the window the
    // box took the keyboard from, which takes it back.
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Hands the activation back to the window it was taken from, when the box still holds it.
    void give_back();
    QPointer<QWidget> m_taken_from;
    // The window of someone typing when the box showed without the keyboard, and when it showed.
    QPointer<QWidget> m_typist;
    QElapsedTimer m_shown;
};
