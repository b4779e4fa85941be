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
        // Each line an answer of mark 0, in the stored form: no line can break the stored list.
        QStringList entries;
        for (int i = 0; i < zv_marks_array::max_entries; ++i)
            entries.append(i < lines.size() ? zv_string::stored_text(lines.at(i).trimmed()) +
                                                  zv_marks_array::mark_separator + QStringLiteral("0")
                                            : QString());
        write_marks_array(entries.join(zv_marks_array::entry_separator));
    }
}
