#include "zv_message.h"

#include "zv_modal.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A field counts as typed into while its last key is this recent.
constexpr qint64 typing_lately_ms = 30000;
// An activation this soon after a box showed without it is the window system's, not the user's.
constexpr qint64 quiet_show_ms = 1000;

// The widget that had the focus at the application's last key, and when.
class s_last_key : public QObject
{
public:
    static s_last_key& watch()
    {
        static s_last_key* watcher = [] {
            auto* made = new s_last_key;
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *watcher;
    }

    // The window that took the last key: the one the user works in, when no window is active yet.
    QWidget* last_window() const { return m_widget ? m_widget->window() : nullptr; }

    bool typed_lately(const QWidget* widget) const
    {
        return widget && m_widget == widget && m_when.isValid() && m_when.elapsed() < typing_lately_ms;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()) {
            m_widget = QApplication::focusWidget();
            m_when.start();
        }
        return false;
    }

private:
    s_last_key() : QObject(QCoreApplication::instance()) {}
    QPointer<QWidget> m_widget;
    QElapsedTimer m_when;
};

// A field the user may type into: not read-only, not disabled.
bool editable(const QWidget* widget)
{
    if (!widget || !widget->isEnabled())
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    return false;
}

// A key sequence of the window the user works in, rather than an answer to the message.
bool is_command_key(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return false;
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return modifiers != Qt::NoModifier || (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35);
}

} // namespace

bool zv_message::typing_elsewhere(const QWidget* box)
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() == box || !s_last_key::watch().typed_lately(focus))
        return false;
    if (const auto* view = qobject_cast<const QGraphicsView*>(focus)) {
        const auto* proxy =
            view->scene() ? qgraphicsitem_cast<QGraphicsProxyWidget*>(view->scene()->focusItem()) : nullptr;
        return proxy &&
               editable(proxy->widget() && proxy->widget()->focusWidget() ? proxy->widget()->focusWidget()
                                                                          : proxy->widget());
    }
    return editable(focus);
}

zv_message::zv_message(QWidget* parent, QString title, QString button_text)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint)
{
    s_last_key::watch();
    resize(400, 150);
    setWindowTitle(title);
    setModal(false);

    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_label->setWordWrap(true);
    // Messages carry names and reasons as typed: never read as markup.
    m_label->setTextFormat(Qt::PlainText);

    m_activation.setSingleShot(true);
    m_activation.setInterval(500);
    connect(&m_activation, &QTimer::timeout, this, &zv_message::make_active);

    auto* button = new QPushButton(button_text, this);
    // Return closes the box that has the keyboard.
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_label);
    layout->addStretch();
    layout->addLayout(buttons);
}

void zv_message::display(QString text)
{
    m_label->setText(text);
    if (text.isEmpty()) {
        zv_modal::hide_on_top(this);
        return;
    }
    setMinimumWidth(m_label->sizeHint().width());
    setMinimumHeight(m_label->sizeHint().height() + 80);
    // Never over a question that waits: the box shows once it is answered.
    if (!zv_modal::may_show_on_top(this))
        return;
    // A box that comes while the author types shows on top without the focus: taking it would close
    // the editor being typed into and hand the next keys to the box's button.
    const bool typing = typing_elsewhere(this);
    setAttribute(Qt::WA_ShowWithoutActivating, typing);
    QWidget* active = QApplication::activeWindow();
    if (!active)
        active = s_last_key::watch().last_window();
    if (active && active != this)
        m_taken_from = active;
    m_typist = typing ? m_taken_from : nullptr;
    m_shown.start();
    show();
    if (typing)
        return;
    raise();
    activateWindow();
    m_activation.start();
}

void zv_message::make_active()
{
    // A box hidden before a question opens must not take the activation from that question.
    if (isVisible() && !typing_elsewhere(this))
        activateWindow();
}

void zv_message::give_back()
{
    m_activation.stop();
    m_typist = nullptr;
    // Kept while the box shows: a text that comes meanwhile gives it back to the same window.
    QPointer<QWidget> owner = m_taken_from;
    if (owner && owner->isVisible() && (isActiveWindow() || !QApplication::activeWindow())) {
        owner->raise();
        owner->activateWindow();
    }
}

bool zv_message::event(QEvent* event)
{
    // Some window systems activate every window that shows: the typist's window gets it straight back.
    if (event->type() == QEvent::WindowActivate && m_typist && m_typist->isVisible() && m_shown.isValid() &&
        m_shown.elapsed() < quiet_show_ms) {
        QPointer<QWidget> typist = m_typist;
        QTimer::singleShot(0, typist, [typist]() {
            if (typist)
                typist->activateWindow();
        });
    }
    return QDialog::event(event);
}

void zv_message::keyPressEvent(QKeyEvent* event)
{
    if (!is_command_key(event)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // The message stays on show; the command goes to the window it was meant for: the one it took the
    // keyboard from, else the first window of the program that has the command.
    QList<QWidget*> windows;
    if (m_taken_from)
        windows << m_taken_from;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && !qobject_cast<zv_message*>(window) &&
            !windows.contains(window))
            windows << window;
    const QKeySequence pressed(int(event->modifiers() & ~Qt::KeypadModifier) | event->key());
    for (QWidget* window : qAsConst(windows)) {
        QList<QAction*> actions = window->actions();
        actions += window->findChildren<QAction*>();
        for (QAction* action : qAsConst(actions)) {
            if (action->isEnabled() && action->shortcutContext() != Qt::WidgetShortcut &&
                action->shortcuts().contains(pressed)) {
                if (!m_taken_from)
                    m_taken_from = window;
                give_back();
                action->trigger();
                return;
            }
        }
    }
    give_back();
}

void zv_message::hideEvent(QHideEvent* event)
{
    give_back();
    m_taken_from = nullptr;
    QDialog::hideEvent(event);
}
