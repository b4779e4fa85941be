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

int zv_records_page::s_saved_watch_ms = zv_records_page::saved_watch_ms;

void zv_records_page::set_saved_watch_ms(int ms)
{
    s_saved_watch_ms = ms > 0 ? ms : saved_watch_ms;
}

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
    const bool unconfirmed = unconfirmed_value(zvid, tag, &mine);
    if (!unconfirmed || mine == value) {
        forget_pushed(zvid, tag);
        if (own && !unconfirmed)
            watch_saved(zvid, tag, value);
        else if (!own)
            note_overwritten(zvid, tag, value);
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
    ask_soon();
    return false;
}

bool zv_records_page::watching_saved(const QString& zvid, const QString& tag) const
{
    const auto record = m_saved.constFind(zvid);
    return record != m_saved.cend() && record->contains(tag) && !record->value(tag).open.hasExpired();
}

void zv_records_page::watch_saved(const QString& zvid, const QString& tag, const QString& value)
{
    // A value the user put back after seeing the other one is the user's choice: not watched.
    if (m_answered.remove({zvid, tag})) {
        const auto record = m_saved.find(zvid);
        if (record != m_saved.end() && record->remove(tag) && record->isEmpty())
            m_saved.erase(record);
        return;
    }
    // The other user's save may have left before this one's push reached them: a save's way there
    // and back, twice over on a slower link.
    const qint64 round_trip = qMax<qint64>(0, m_save_queue->sent_ms_ago());
    m_saved[zvid].insert(tag, {value, QDeadlineTimer(qMax<qint64>(s_saved_watch_ms, 2 * round_trip))});
}

void zv_records_page::note_overwritten(const QString& zvid, const QString& tag, const QString& value)
{
    const auto record = m_saved.find(zvid);
    if (record == m_saved.end() || !record->contains(tag))
        return;
    const s_saved_field saved = record->take(tag);
    if (record->isEmpty())
        m_saved.erase(record);
    if (saved.open.hasExpired() || saved.value == value)
        return;
    s_pushed_field& field = m_pushed[zvid][tag];
    field.held_back = value;
    field.has_held_back = true;
    field.overwritten = saved.value;
    field.has_overwritten = true;
    const QPair<QString, QString> asked(zvid, tag);
    if (!m_pushed_questions.contains(asked))
        m_pushed_questions << asked;
    ask_soon();
}

void zv_records_page::ask_soon()
{
    // Asked once the batch is done: the question runs an event loop, which the feed must not be inside.
    if (m_pushed_question_due || m_pushed_questions.isEmpty())
        return;
    m_pushed_question_due = true;
    // A change asked about later, once its save has come back unconfirmed (refused or timed out).
    connect(m_save_queue, &zv_save_queue::returned_signal, this, &zv_records_page::ask_soon,
            Qt::UniqueConnection);
    QTimer::singleShot(0, this, [this] { ask_about_pushed(); });
}

void zv_records_page::send_answer(const QString& zvid, const QString& tag, const QString& value)
{
    m_save_queue->queue(zvid, tag, value);
    m_answered.insert({zvid, tag});
    // A viewer made read-only meanwhile keeps it queued, as the page's own save would.
    if (!m_read_only)
        m_save_queue->send_records({zvid});
}

void zv_records_page::ask_about_pushed()
{
    m_pushed_question_due = false;
    // What still stands: a field confirmed, dropped or set back meanwhile is the user's already. A
    // field whose change is on its way waits for it: the station's order decides, and the user whose
    // value it replaces is told then.
    struct s_asked
    {
        QString zvid;
        QString tag;
        QString theirs;
        QString mine;
    };
    QList<s_asked> meanwhile;
    QList<s_asked> overwritten;
    QList<QPair<QString, QString>> later;
    for (const auto& asked : qAsConst(m_pushed_questions)) {
        const s_pushed_field field = m_pushed.value(asked.first).value(asked.second);
        if (!field.has_held_back)
            continue;
        QString mine;
        if (unconfirmed_value(asked.first, asked.second, &mine)) {
            if (mine == field.held_back)
                continue;
            const int queued = find_change(m_save_queue->queued(), asked.first);
            if (queued < 0 || !change_tags(m_save_queue->queued().at(queued)).contains(asked.second)) {
                later << asked;
                continue;
            }
            meanwhile.append({asked.first, asked.second, field.held_back, mine});
        } else if (field.has_overwritten) {
            QString stored;
            if (zv_saving::stored_value(records_table(), asked.first, asked.second, stored) &&
                stored == field.held_back)
                overwritten.append({asked.first, asked.second, field.held_back, field.overwritten});
            forget_pushed(asked.first, asked.second);
        }
    }
    m_pushed_questions = later;

    const auto ask = [this](const QList<s_asked>& fields, const QString& prefix) {
        QStringList lines{m_spec.get_string(prefix + QStringLiteral("_question"))};
        for (int i = 0; i < fields.size() && i < fields_named; ++i) {
            const s_asked& field = fields.at(i);
            const QString name = m_record_name ? m_record_name(field.zvid) : QString();
            // The shared naming of a field key in a station's reason names a key that follows "The ".
            const QString title = zv_saving::field_titled(m_spec, QStringLiteral("The ") + field.tag).mid(4);
            lines << m_spec.get_string(prefix + QStringLiteral("_line"))
                         .replace(QStringLiteral("%name"), name.isEmpty() ? field.zvid : name)
                         .replace(QStringLiteral("%field"), title)
                         .replace(QStringLiteral("%theirs"), zv_string::typed_text(field.theirs))
                         .replace(QStringLiteral("%mine"), zv_string::typed_text(field.mine));
        }
        if (fields.size() > fields_named)
            lines << QStringLiteral("\u2026 (%1)").arg(fields.size());
        emit msg_display(QString());
        const QHash<int, QString> labels = {
            {QMessageBox::Yes, m_spec.get_string(prefix + QStringLiteral("_keep_button"))},
            {QMessageBox::No, m_spec.get_string(prefix + QStringLiteral("_take_button"))}};
        return zv_modal::question(this, zv_page_common::question_title(m_spec, m_connection_name),
                                  zv_plain_text(lines.join(QLatin1Char('\n'))),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, labels);
    };

    if (!meanwhile.isEmpty()) {
        const auto answer = ask(meanwhile, QStringLiteral("changed_meanwhile"));
        QStringList taken;
        for (const s_asked& field : qAsConst(meanwhile)) {
            // The question runs an event loop: what was dropped meanwhile stays so, and a change
            // confirmed meanwhile is stored over theirs now.
            const auto record = m_pushed.find(field.zvid);
            const bool standing = unconfirmed_value(field.zvid, field.tag, nullptr);
            if (answer == QMessageBox::Yes) {
                // The user's value stands, made against the stored one now.
                if (standing && record != m_pushed.end() && record->contains(field.tag)) {
                    s_pushed_field& pushed = (*record)[field.tag];
                    pushed.base = pushed.held_back;
                    pushed.has_base = pushed.has_held_back;
                    m_answered.insert({field.zvid, field.tag});
                }
                continue;
            }
            // Theirs: a change already sent or stored would still be stored over it, so theirs goes
            // after it; one only queued goes.
            const int out = find_change(m_save_queue->in_flight(), field.zvid);
            QString stored;
            if (standing &&
                (out < 0 || !change_tags(m_save_queue->in_flight().at(out)).contains(field.tag))) {
                // Its held-back value is shown as the record's refill shows the field.
                m_save_queue->unqueue(field.zvid, field.tag);
            } else if (standing) {
                // The push of the user's own value, when it comes, is not theirs again.
                s_pushed_field& pushed = m_pushed[field.zvid][field.tag];
                pushed.base = field.mine;
                pushed.has_base = true;
                send_answer(field.zvid, field.tag, field.theirs);
            } else if (zv_saving::stored_value(records_table(), field.zvid, field.tag, stored) &&
                       stored != field.theirs) {
                send_answer(field.zvid, field.tag, field.theirs);
            }
            if (!taken.contains(field.zvid))
                taken << field.zvid;
        }
        if (!taken.isEmpty())
            refill_dropped(taken);
    }

    if (!overwritten.isEmpty()) {
        const auto answer = ask(overwritten, QStringLiteral("changed_over_saved"));
        if (answer != QMessageBox::Yes)
            return;
        // Put back: sent again over theirs, unless the user has changed the field since, or it holds
        // the user's value already.
        for (const s_asked& field : qAsConst(overwritten)) {
            QString stored;
            if (unconfirmed_value(field.zvid, field.tag, nullptr) ||
                !zv_saving::stored_value(records_table(), field.zvid, field.tag, stored) ||
                stored == field.mine)
                continue;
            send_answer(field.zvid, field.tag, field.mine);
        }
    }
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
