// A records page's unconfirmed changes against the values that the station pushes meanwhile: each
// change is checked against the stored value it was made against, and another user's value is never
// taken over it unasked.
#include "zv_records_page.h"

#include "zv_modal.h"
#include "zv_page_common.h"
#include "zv_plain_text.h"
#include "zv_table.h"

#include <QTimer>

namespace {

// The fields named in one question; the count says how many more.
constexpr int fields_named = 5;

} // namespace

bool zv_records_page::unconfirmed_value(const QString& zvid, const QString& tag, QString* value) const
{
    // The queued value over the one sent, as the status line counts them; each list is looked up once.
    for (const QList<s_change>* list : {&m_save_queue->queued(), &m_save_queue->in_flight()}) {
        const int index = find_change(*list, zvid);
        if (index >= 0 && change_tags(list->at(index)).contains(tag)) {
            if (value)
                *value = list->at(index).change_data.get_string(tag);
            return true;
        }
    }
    return false;
}

void zv_records_page::note_base(const QString& zvid, const QString& tag)
{
    // A change made on top of an unconfirmed one keeps that one's base.
    if (unconfirmed_value(zvid, tag, nullptr))
        return;
    s_pushed_field field;
    if (zv_table* table = records_table()) {
        const QString record = table->get_record(zvid);
        field.has_base = !record.isEmpty();
        field.base = zv_string(record).get_string(tag);
    }
    m_pushed[zvid].insert(tag, field);
}

void zv_records_page::forget_pushed(const QString& zvid, const QString& tag)
{
    const auto record = m_pushed.find(zvid);
    if (record == m_pushed.end())
        return;
    record->remove(tag);
    if (record->isEmpty())
        m_pushed.erase(record);
}

bool zv_records_page::take_pushed(const QString& zvid, const QString& tag, const QString& value)
{
    // This page's own save coming back while a newer change of the field waits.
    const int out = find_change(m_save_queue->in_flight(), zvid);
    const bool own = out >= 0 && change_tags(m_save_queue->in_flight().at(out)).contains(tag) &&
                     m_save_queue->in_flight().at(out).change_data.get_string(tag) == value;
    m_save_queue->confirm(zvid, tag, value);
    QString mine;
    if (!unconfirmed_value(zvid, tag, &mine) || mine == value) {
        forget_pushed(zvid, tag);
        return true;
    }
    s_pushed_field& field = m_pushed[zvid][tag];
    field.held_back = value;
    field.has_held_back = true;
    if (own || (field.has_base && field.base == value)) {
        field.base = value;
        field.has_base = true;
        return false;
    }
    const QPair<QString, QString> asked(zvid, tag);
    if (!m_pushed_questions.contains(asked))
        m_pushed_questions << asked;
    // Asked once the batch is done: the question runs an event loop, which the feed must not be inside.
    if (!m_pushed_question_due) {
        m_pushed_question_due = true;
        QTimer::singleShot(0, this, [this] { ask_about_pushed(); });
    }
    return false;
}

void zv_records_page::ask_about_pushed()
{
    m_pushed_question_due = false;
    // What still stands: a field confirmed, dropped or set back meanwhile is the user's already.
    struct s_asked
    {
        QString zvid;
        QString tag;
        QString theirs;
        QString mine;
    };
    QList<s_asked> fields;
    for (const auto& asked : qAsConst(m_pushed_questions)) {
        const s_pushed_field field = m_pushed.value(asked.first).value(asked.second);
        QString mine;
        if (field.has_held_back && unconfirmed_value(asked.first, asked.second, &mine) &&
            mine != field.held_back)
            fields.append({asked.first, asked.second, field.held_back, mine});
    }
    m_pushed_questions.clear();
    if (fields.isEmpty())
        return;

    QStringList lines{m_spec.get_string(QStringLiteral("changed_meanwhile_question"))};
    for (int i = 0; i < fields.size() && i < fields_named; ++i) {
        const s_asked& field = fields.at(i);
        const QString name = m_record_name ? m_record_name(field.zvid) : QString();
        // The shared naming of a field key in a station's reason names a key that follows "The ".
        const QString title = zv_saving::field_titled(m_spec, QStringLiteral("The ") + field.tag).mid(4);
        lines << m_spec.get_string(QStringLiteral("changed_meanwhile_line"))
                     .replace(QStringLiteral("%name"), name.isEmpty() ? field.zvid : name)
                     .replace(QStringLiteral("%field"), title)
                     .replace(QStringLiteral("%theirs"), zv_string::typed_text(field.theirs))
                     .replace(QStringLiteral("%mine"), zv_string::typed_text(field.mine));
    }
    if (fields.size() > fields_named)
        lines << QStringLiteral("\u2026 (%1)").arg(fields.size());
    emit msg_display(QString());
    const QHash<int, QString> labels = {
        {QMessageBox::Yes, m_spec.get_string(QStringLiteral("changed_meanwhile_keep_button"))},
        {QMessageBox::No, m_spec.get_string(QStringLiteral("changed_meanwhile_take_button"))}};
    const auto answer = zv_modal::question(this, zv_page_common::question_title(m_spec, m_connection_name),
                                           zv_plain_text(lines.join(QLatin1Char('\n'))),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, labels);
    QStringList taken;
    for (const s_asked& field : qAsConst(fields)) {
        // The question runs an event loop: what was confirmed or dropped meanwhile stays so.
        QString mine;
        const auto record = m_pushed.find(field.zvid);
        if (record == m_pushed.end() || !record->contains(field.tag) ||
            !unconfirmed_value(field.zvid, field.tag, &mine))
            continue;
        s_pushed_field& pushed = (*record)[field.tag];
        if (answer == QMessageBox::Yes) {
            // The user's value stands, made against the stored one now.
            pushed.base = pushed.held_back;
            pushed.has_base = pushed.has_held_back;
            continue;
        }
        // Theirs: a change already sent would still be stored over it, so theirs goes after it.
        const int out = find_change(m_save_queue->in_flight(), field.zvid);
        if (out >= 0 && change_tags(m_save_queue->in_flight().at(out)).contains(field.tag))
            m_save_queue->queue(field.zvid, field.tag, pushed.held_back);
        else
            m_save_queue->unqueue(field.zvid, field.tag);
        if (!taken.contains(field.zvid))
            taken << field.zvid;
    }
    if (!taken.isEmpty())
        refill_dropped(taken);
}

void zv_records_page::show_held_back(const QStringList& zvids)
{
    QStringList types;
    QStringList entries;
    for (const QString& zvid : zvids) {
        const auto record = m_pushed.constFind(zvid);
        if (record == m_pushed.cend())
            continue;
        QString tags;
        zv_string data;
        for (auto field = record->cbegin(); field != record->cend(); ++field) {
            QString mine;
            if (!field->has_held_back ||
                (unconfirmed_value(zvid, field.key(), &mine) && mine != field->held_back))
                continue;
            tags += QStringLiteral("<tag>") + field.key() + QStringLiteral("</tag>");
            data.set(field.key(), field->held_back);
        }
        if (tags.isEmpty())
            continue;
        types << m_feed_type;
        entries << QStringLiteral("<zvid>") + zvid + QStringLiteral("</zvid><tags_changed>") + tags +
                       QStringLiteral("</tags_changed><data_changed>") + data.m_text +
                       QStringLiteral("</data_changed>");
    }
    // Fed as the station's feed is: the page shows each value where it shows that field.
    if (!entries.isEmpty())
        update_data(types, entries);
}
