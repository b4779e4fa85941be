#include "zv_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
        hide();
        return;
    }
    setMinimumWidth(m_label->sizeHint().width());
    setMinimumHeight(m_label->sizeHint().height() + 80);
    show();
    activateWindow();
    m_activation.start();
}

void zv_message::make_active()
{
    // A box hidden before a question opens must not take the activation from that question.
    if (isVisible())
        activateWindow();
}

void zv_message::hideEvent(QHideEvent* event)
{
    m_activation.stop();
    QDialog::hideEvent(event);
}
