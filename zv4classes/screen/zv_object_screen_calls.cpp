// What the screen asks of an object when display links show or hide it, when the paste box hands it
// text, and when publishing wants its image.
#include "zv_item.h"
#include "zv_object.h"

#include <QGraphicsItem>

void zv_object::feedback_hide(bool hide, bool keep)
{
    const bool content = m_type == zvob_text || m_type == zvob_shape || m_type == zvob_picture ||
                         m_type == zvob_video || m_type == zvob_audio;
    if (!content)
        return;
    if (zv_item* edit = edit_item())
        edit->graphics_item()->setVisible(!hide || keep);
    if (zv_item* preview = preview_item()) {
        bool visible = !hide;
        if (m_type == zvob_audio && m_working_data.get_int(QStringLiteral("hidden"), 1) == 2)
            visible = false;
        if (hide)
            preview->stop();
        preview->graphics_item()->setVisible(visible);
    }
}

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
            paragraphs.append(style + QStringLiteral("<zvs>0<zvs>") + line);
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
        const QString name = text.trimmed();
        if (queue_property(QStringLiteral("name"), name)) {
            if (zv_item* edit = edit_item())
                edit->refresh_data(QStringLiteral("name"), m_working_data);
        }
    } else if (m_type == zvob_menu || m_type == zvob_field) {
        QStringList entries;
        for (int i = 0; i < 100; ++i)
            entries.append(i < lines.size() ? lines.at(i).trimmed() + QStringLiteral("<q3m>0") : QString());
        write_marks_array(entries.join(QStringLiteral("<z6v>")));
    }
}

namespace {

// The object's key in published data: "zv_object" becomes "zv" and every "-" goes.
QString compact_id(QString id)
{
    return id.replace(QStringLiteral("zv_object"), QStringLiteral("zv")).remove(QLatin1Char('-'));
}

} // namespace

QString zv_object::get_drag_image() const
{
    if (m_type != zvob_drag || !preview_item())
        return QString();
    const QString image = m_working_data.get_string(QStringLiteral("image"));
    // Only an author's own picture is sent as it stands; the drawing of a text answer is the drag
    // item's to make.
    if (image.size() < 11)
        return QString();
    QString fragment =
        QStringLiteral("<__obid___drag_image>") + image + QStringLiteral("</__obid___drag_image>") +
        QStringLiteral("<__obid___height>") + m_working_data.get_string(QStringLiteral("position.height")) +
        QStringLiteral("</__obid___height><__obid___width>") +
        m_working_data.get_string(QStringLiteral("position.width")) + QStringLiteral("</__obid___width>");
    return fragment.replace(QStringLiteral("__obid__"), compact_id(m_id));
}

QString zv_object::get_picture_image() const
{
    // The picture item draws itself; without one there is nothing to send.
    return QString();
}
