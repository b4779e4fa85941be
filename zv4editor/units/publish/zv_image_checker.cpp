/*
 * Shows a list of pictures with their names in a scrolling column and asks one yes-or-no question
 * about them. All the work happens in the constructor: the list is read entry by entry into
 * labels, then the button row goes beneath the scroll area. The caller gets the answer only as the
 * dialog's result, accepted or rejected.
 */
#include "zv_image_checker.h"

#include "zv_string.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

zv_image_checker::zv_image_checker(QWidget* parent, QString image_list, QString texts) : QDialog(parent)
{
    const zv_string store(texts);
    const zv_string list(image_list);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    resize(800, 500);
    setMinimumSize(500, 350);
    // The maximum equals the opening size, so the window can only be made smaller, down to 500 by
    // 350.
    setMaximumSize(800, 500);
    setWindowTitle(store.get_string(QStringLiteral("check_images_window")));

    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameStyle(0);
    scroll->setBackgroundRole(QPalette::Base);
    auto* inner = new QWidget(scroll->viewport());
    auto* inner_layout = new QVBoxLayout(inner);
    inner_layout->setSpacing(2);
    scroll->setWidget(inner);
    // The labels are added after setWidget, so the inner widget has to follow its layout's size as
    // it grows.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(scroll);

    long long position = 0;
    for (int i = 0; i < max_entries; ++i) {
        const zv_string entry(list.get_from_list(position, QStringLiteral("i")));
        // The first empty entry ends the list, so an empty list leaves just the question and
        // buttons.
        if (entry.is_empty())
            break;
        auto* picture = new QLabel(inner);
        QPixmap pixmap;
        // Data that gives no picture leaves a blank label, and the name below still tells which
        // entry it was.
        if (pixmap.loadFromData(QByteArray::fromBase64(entry.get_bytes(QStringLiteral("d")))))
            picture->setPixmap(pixmap);
        inner_layout->addWidget(picture);
        // The name comes from the author's screen reference, kept in its stored form: shown as typed,
        // as plain text.
        auto* name = new QLabel(zv_string::typed_text(entry.get_string(QStringLiteral("n"))), inner);
        // By default a label guesses the format, and a name such as "<b>x</b>" would lose its
        // tags.
        name->setTextFormat(Qt::PlainText);
        inner_layout->addWidget(name);
        inner_layout->addSpacing(15);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(store.get_string(QStringLiteral("check_images_question")), this));
    buttons->addStretch();
    auto* no = new QPushButton(store.get_string(QStringLiteral("check_images_no_button")), this);
    // A dialog's push button becomes the default when it gets focus; without focus, this one
    // cannot take Return from the yes button.
    no->setFocusPolicy(Qt::NoFocus);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(no);
    buttons->addStretch();
    auto* yes = new QPushButton(store.get_string(QStringLiteral("check_images_yes_button")), this);
    yes->setFocusPolicy(Qt::NoFocus);
    // Return answers as the author who has looked the pictures over; Escape stops.
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(yes);
    buttons->addStretch();
    layout->addLayout(buttons);
}
