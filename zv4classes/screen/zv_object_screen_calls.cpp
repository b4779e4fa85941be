// What the screen asks of an object when the paste box hands it text.
#include "zv_item.h"
#include "zv_marks_array.h"
#include "zv_object.h"

#include <QGraphicsItem>

void zv_object::paste_text(QString text)
{
    // A blocked or read-only object takes no paste: it would change content that may not be edited.
    if (m_blocked || m_read_only)
        return;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (m_type == zvob_text || m_type == zvob_drag) {
        const QString present = m_working_data.get_string(QStringLiteral("zvml"));
        const QString style = present.split(QStringLiteral("<zvs>")).first();
        QStringList paragraphs;
        for (const QString& line : lines)
            paragraphs.append(style + QStringLiteral("<zvs>0<zvs>") + zv_string::stored_text(line));
        const QString markup = paragraphs.join(QStringLiteral("<zvb>"));
        const QString tag = m_id + QStringLiteral(".zvml");
        emit add_to_change_queue(tag, markup, tag, present);
        emit set_edit_point();
        m_working_data.set(QStringLiteral("zvml"), markup);
        for (zv_item* item : {edit_item(), preview_item()}) {
            if (item)
                item->set_zvml(markup);
        }
    } else if (m_type == zvob_shape) {
        const QString name = zv_string::stored_text(text.trimmed());
        if (queue_property(QStringLiteral("name"), name)) {
            if (zv_item* edit = edit_item())
                edit->refresh_data(QStringLiteral("name"), m_working_data);
        }
    } else if (m_type == zvob_menu || m_type == zvob_field) {
        // A line holding a separator or a closing tag would break the stored list: it is left out, as an
        // answer box refuses it.
        QStringList answers;
        for (const QString& line : lines) {
            if (zv_marks_array::is_storable_answer(line))
                answers.append(line.trimmed());
        }
        QStringList entries;
        for (int i = 0; i < zv_marks_array::max_entries; ++i)
            entries.append(i < answers.size() ? answers.at(i) + QStringLiteral("<q3m>0") : QString());
        write_marks_array(entries.join(QStringLiteral("<z6v>")));
    }
}
