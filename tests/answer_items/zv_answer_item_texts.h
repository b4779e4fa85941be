// The interface texts that the answer items read, as the installation joins them, for the tests of
// the answer items.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

inline QString zv_answer_item_texts()
{
    QString texts;
    for (const QString& name :
         QStringList{QStringLiteral("screen.txt"), QStringLiteral("answer_items.txt"),
                     QStringLiteral("answer_items_field_drag_feedback.txt"), QStringLiteral("shell.txt")}) {
        QFile file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/") + name);
        if (file.open(QIODevice::ReadOnly))
            texts += QString::fromUtf8(file.readAll());
    }
    return texts;
}
