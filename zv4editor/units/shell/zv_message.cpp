#include "zv_message.h"

#include "zv_modal.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Someone is typing into a text field of another window (a cell editor, an in-place text on a screen).
bool typing_elsewhere(const QWidget* box)
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() == box)
        return false;
    if (const auto* view = qobject_cast<const QGraphicsView*>(focus))
        return view->scene() && qgraphicsitem_cast<QGraphicsProxyWidget*>(view->scene()->focusItem());
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
           qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

} // namespace

zv_message::zv_message(QWidget* parent, QString title, QString button_text)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint)
{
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

void zv_message::hideEvent(QHideEvent* event)
{
    m_activation.stop();
    QDialog::hideEvent(event);
}
