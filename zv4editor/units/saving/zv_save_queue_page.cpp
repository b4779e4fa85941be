/*
 * Ties a save queue to the page whose edits it holds, and words what the user is told about them.
 * attach() connects the queue's signals to the page's buttons, message line and question boxes;
 * save() decides between sending, asking first and dropping. Refusals and conflicts arrive through
 * queued connections, so their handlers look into m_refused again before they speak or drop
 * anything. The message line is shared with the page: note_page_message() keeps the last text and
 * its time, and the send and confirmed handlers compare against these before they write. The
 * zv_saving functions build texts from the specification.
 */
#include "zv_save_queue.h"

#include "zv_modal.h"
#include "zv_string.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>

// The result is that of sending() or send(), or false when may_send() declines after a Yes.
// may_send is called within the ask branch alone, so a caller that passes ask as false must have
// made that check itself.
bool zv_save_queue::save(bool ask, const QString& title, const QString& question,
                         const std::function<bool()>& may_send)
{
    // One queued change outside m_refused is enough. With A and B queued and A refused, B makes
    // the queue sendable; with A alone, or an empty queue, the method ends before any question.
    bool sendable = false;
    for (const s_change& change : qAsConst(m_queued))
        sendable = sendable || !m_refused.contains(change.zvid);
    if (!sendable)
        return sending();
    if (ask) {
        emit message_signal(QString());
        const auto answer =
            zv_modal::question(m_page, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // Whatever is not Yes counts as a wish to drop the changes.
        if (answer != QMessageBox::Yes) {
            // The ids are gathered before drop_queued(), since they are read from m_queued.
            // Refused records are among them, so the page hears of every record that was queued.
            QStringList zvids;
            for (const s_change& change : qAsConst(m_queued))
                zvids << change.zvid;
            drop_queued();
            emit dropped_signal(zvids);
            return sending();
        }
        if (!may_send())
            return false;
    }
    return send();
}

// Call this once for a page: a second call would add a second set of connections and give each
// message twice. It also sets m_page, the parent of the question in save(). The page's widget is
// the context of the lambda connections, so they end with it, and the lambdas hold their own copy
// of the page's description.
void zv_save_queue::attach(const s_save_queue_page& page)
{
    m_page = page.page;
    m_attached = std::make_shared<s_save_queue_page>(page);
    if (page.stored)
        m_stored = page.stored;
    // The buttons are fetched at each send, so a page may rebuild them between saves. They are
    // disabled even for a page with quiet confirmations, which leaves the handler just afterwards.
    connect(this, &zv_save_queue::send_signal, page.page, [this, page] {
        for (QPushButton* button : page.save_buttons())
            if (button)
                button->setDisabled(true);
        // The message line says what went, after a warning the save has just given; once the station
        // has stored all of it, that it is saved, unless the page has spoken since.
        if (page.quiet_confirmations || (m_in_flight.isEmpty() && m_secret_waiting.isEmpty()))
            return;
        // Changes in flight and secrets still waiting are counted together: 3 in flight and 1
        // waiting are announced as 4.
        QString text = page.spec.get_counted(page.text_prefix + QStringLiteral("_changes_sent_message"),
                                             m_in_flight.size() + m_secret_waiting.size());
        // A page message less than a second old stays above the new text: one given 400 ms ago is
        // kept, one given 1500 ms ago is replaced. The previous sent text is not repeated this
        // way. isValid() covers the time before the first message has started the clock.
        if (!m_page_message.isEmpty() && m_page_message != m_sent_message && m_page_message_clock.isValid() &&
            m_page_message_clock.elapsed() < 1000)
            text.prepend(m_page_message + QStringLiteral("\n"));
        // Kept whole, with any warning put in front, because the confirmed handler compares it
        // with the last message noted from the page.
        m_sent_message = text;
        emit message_signal(text);
    });
    connect(this, &zv_save_queue::confirmed_signal, page.page, [this, page] {
        if (!page.quiet_confirmations && m_page_message == m_sent_message)
            emit message_signal(
                page.spec.get_string(page.text_prefix + QStringLiteral("_changes_saved_message")));
    });
    // Connected by name, so the compiler checks neither msg_display nor the slot; a misspelt name
    // shows up only as a warning at run time and leaves m_page_message without updates.
    connect(page.page, SIGNAL(msg_display(QString)), this, SLOT(note_page_message(QString)));
    connect(this, &zv_save_queue::returned_signal, page.page, [this, page](bool timed_out) {
        // A refusal being answered ends in its own question, which says what became of the changes.
        if (timed_out || m_round_total == 0)
            emit message_signal(page.spec.get_string(
                page.text_prefix + (timed_out ? QStringLiteral("_changes_timed_out_warning")
                                              : QStringLiteral("_changes_not_saved_warning"))));
        // The buttons come back in every case, also when no text is given: with timed_out false
        // and m_round_total at 3, this call is all that happens.
        page.buttons_back();
    });
    // One question for the whole of a refused save, once the feed batch that ended it is done.
    connect(
        this, &zv_save_queue::refused_batch_signal, page.page,
        [this, page](QStringList zvids, int total) {
            // held and reasons run in step, one entry for each record still refused. If A, B and C
            // were refused and B has left m_refused by the time this runs, the question is about A
            // and C.
            QStringList held;
            QStringList reasons;
            for (const QString& zvid : qAsConst(zvids))
                if (m_refused.contains(zvid)) {
                    held << zvid;
                    reasons << m_refused.value(zvid);
                }
            if (held.isEmpty())
                return;
            const QString head = zv_saving::refused_head(page, held, total);
            // The question is the one box: a message window left open would stand over it.
            emit message_signal(QString());
            const QString why = zv_saving::grouped_reasons(page.spec, reasons);
            // Only the captions change; the answers are still compared as Yes and No.
            const QHash<int, QString> labels = {
                {QMessageBox::Yes, page.spec.get_string(QStringLiteral("refused_keep_button"))},
                {QMessageBox::No, page.spec.get_string(QStringLiteral("refused_drop_button"))}};
            const auto answer =
                zv_modal::question(page.page, zv_saving::question_title(page.spec, page.connection_name),
                                   why.isEmpty() ? head : head + QStringLiteral("\n\n") + why,
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, labels);
            // Afterwards the message line keeps what was refused and says what became of it.
            auto outcome = [&page, &head](const char* key, int count) {
                // Without a text for the key the head stands alone, with no empty line after it.
                const QString what = page.spec.get_counted(QString::fromLatin1(key), count);
                return what.isEmpty() ? head : head + QLatin1Char('\n') + what;
            };
            // Keeping leaves the records in m_refused, so save() does not count them as sendable
            // while they stay there.
            if (answer == QMessageBox::Yes) {
                emit message_signal(outcome("refused_kept_message", held.size()));
                return;
            }
            QStringList dropped;
            for (const QString& zvid : qAsConst(held)) {
                // A record edited or dropped meanwhile is the user's already.
                if (!m_refused.contains(zvid))
                    continue;
                drop_record(zvid);
                dropped << zvid;
            }
            // The count told is of records really dropped: of 3 held, one edited while the box was
            // open leaves 2. With none left, no dropped_signal goes out, but the message line is
            // still written.
            if (!dropped.isEmpty())
                emit dropped_signal(dropped);
            emit message_signal(outcome("refused_dropped_message", dropped.size()));
        },
        Qt::QueuedConnection);
    // Within the call that dropped them, so that the page's cells never show a dropped value.
    connect(this, &zv_save_queue::dropped_signal, page.page, [page](const QStringList& zvids) {
        // The callback is optional. It serves the drops made in save() as well as those of the two
        // question handlers.
        if (page.dropped)
            page.dropped(zvids);
    });
    // Said once when the file fails, not at each key, and once more when it is kept again.
    connect(this, &zv_save_queue::file_failed_signal, page.page, [this, page](QString folder, int error) {
        emit message_signal(zv_saving::not_kept_text(page.spec, folder, error));
    });
    connect(this, &zv_save_queue::file_kept_again_signal, page.page, [this, page] {
        emit message_signal(page.spec.get_string(QStringLiteral("unsent_kept_again_notice")));
    });
    connect(this, &zv_save_queue::file_not_owned_signal, page.page,
            [this, page](QString path, QString owner, int error, QString own) {
                emit message_signal(zv_saving::not_owned_text(page.spec, path, owner, error, own));
            });
    connect(this, &zv_save_queue::file_shared_signal, page.page, [this, page](QString path) {
        emit message_signal(page.spec.get_string(QStringLiteral("unsent_file_shared_notice"))
                                .replace(QStringLiteral("%file"), QDir::toNativeSeparators(path)));
    });
    // Edits of an earlier run made against values changed since: asked about once, never sent unasked.
    connect(
        this, &zv_save_queue::conflict_signal, page.page,
        [this, page](QStringList zvids) {
            // held carries the ids that a drop needs, names what the user reads; a record without
            // a name is shown by its id.
            QStringList held;
            QStringList names;
            for (const QString& zvid : qAsConst(zvids))
                if (m_refused.contains(zvid)) {
                    held << zvid;
                    const QString name = page.record_name ? page.record_name(zvid) : QString();
                    names << (name.isEmpty() ? zvid : name);
                }
            if (held.isEmpty())
                return;
            emit message_signal(QString());
            const QHash<int, QString> labels = {
                {QMessageBox::Yes, page.spec.get_string(QStringLiteral("unsent_conflict_keep_button"))},
                {QMessageBox::No, page.spec.get_string(QStringLiteral("unsent_conflict_drop_button"))}};
            const auto answer =
                zv_modal::question(page.page, zv_saving::question_title(page.spec, page.connection_name),
                                   page.spec.get_string(QStringLiteral("unsent_conflict_question"))
                                       .replace(QStringLiteral("%names"), zv_saving::lost_names(names)),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, labels);
            // The kept records stay in m_refused and so remain unsent; unlike a refusal, no
            // message follows.
            if (answer == QMessageBox::Yes)
                return;
            QStringList dropped;
            // Looked up again because the box runs an event loop, in which a record may have been
            // edited or dropped.
            for (const QString& zvid : qAsConst(held))
                if (m_refused.contains(zvid)) {
                    drop_record(zvid);
                    dropped << zvid;
                }
            if (!dropped.isEmpty())
                emit dropped_signal(dropped);
        },
        Qt::QueuedConnection);
}

// Repeated names are taken out first, then ten are shown. The number in brackets is the count of
// all different names, not of those left out: 12 different names give ten of them and "(12)".
QString zv_saving::lost_names(const QStringList& names)
{
    constexpr int names_shown = 10;
    QStringList each;
    for (const QString& name : names)
        if (!each.contains(name))
            each << name;
    QString text = each.mid(0, names_shown).join(QStringLiteral(", "));
    if (each.size() > names_shown)
        text += QStringLiteral(", \u2026 (%1)").arg(each.size());
    return text;
}

QString zv_saving::not_kept_text(const zv_string& spec, const QString& folder, int error)
{
    // The error picks the advice: ENOSPC or EDQUOT gives the text for a full disk, EROFS, EACCES
    // or EPERM that for a folder that cannot be written, and others, such as EIO, the general one.
    QString key = QStringLiteral("unsent_not_kept_warning");
    if (error == ENOSPC || error == EDQUOT)
        key = QStringLiteral("unsent_not_kept_full_warning");
    else if (error == EROFS || error == EACCES || error == EPERM)
        key = QStringLiteral("unsent_not_kept_read_only_warning");
    return spec.get_string(key)
        .replace(QStringLiteral("%folder"), QDir::toNativeSeparators(QDir::cleanPath(folder)))
        .replace(QStringLiteral("%reason"), QString::fromLocal8Bit(std::strerror(error)));
}

QString zv_saving::not_owned_text(const zv_string& spec, const QString& path, const QString& owner, int error,
                                  const QString& own)
{
    // In one pass, the longer name first ("%owner" before "%own"), so that a path holding a name stays.
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("%owner"), owner},
        {QStringLiteral("%own"), QDir::toNativeSeparators(own)},
        {QStringLiteral("%file"), QDir::toNativeSeparators(path)},
        {QStringLiteral("%reason"), QString::fromLocal8Bit(std::strerror(error))}};
    // An empty own means there is no file of its own to name, which turns the notice into a
    // warning.
    const QString text = spec.get_string(own.isEmpty() ? QStringLiteral("unsent_file_not_owned_warning")
                                                       : QStringLiteral("unsent_file_not_owned_notice"));
    QString said;
    // Inserted values are not scanned again. For "%file: %owner" with the path "/a/%own" and the
    // owner "x", the first match adds the path and moves on 5 characters, giving "/a/%own: x".
    // Text that matches no name is copied one character at a time.
    for (int at = 0; at < text.size();) {
        const auto value = std::find_if(values.cbegin(), values.cend(), [&text, at](const auto& named) {
            return text.midRef(at).startsWith(named.first);
        });
        if (value == values.cend()) {
            said += text.at(at++);
            continue;
        }
        said += value->second;
        at += value->first.size();
    }
    return said;
}

QString zv_saving::refused_head(const s_save_queue_page& page, const QStringList& zvids, int total)
{
    auto name_of = [&page](const QString& zvid) {
        const QString name = page.record_name ? page.record_name(zvid) : QString();
        return name.isEmpty() ? zvid : name;
    };
    const QString one = page.spec.get_string(page.text_prefix + QStringLiteral("_change_refused_question"));
    // The text for one needs a save of one as well: 1 refused out of 3 takes the text with counts.
    if (zvids.size() == 1 && total <= 1)
        return QString(one).replace(QStringLiteral("%name"), name_of(zvids.first()));
    // A few names; the count says how many more.
    constexpr int names_shown = 5;
    QStringList names;
    // With 7 refused, five names and an ellipsis are listed, while %refused still says 7.
    for (int i = 0; i < zvids.size() && i < names_shown; ++i)
        names << name_of(zvids.at(i));
    if (zvids.size() > names_shown)
        names << QStringLiteral("\u2026");
    const QString many = page.spec.get_string(page.text_prefix + QStringLiteral("_changes_refused_question"));
    // A page without the text of several names them in the text of one.
    if (many.isEmpty())
        return QString(one).replace(QStringLiteral("%name"), names.join(QStringLiteral(", ")));
    // The total is raised to the number refused if it is smaller, so a text cannot say 3 of 2. The
    // names go in last, so that a record name holding "%total" stays as it is.
    return QString(many)
        .replace(QStringLiteral("%refused"), QString::number(zvids.size()))
        .replace(QStringLiteral("%total"), QString::number(qMax(total, int(zvids.size()))))
        .replace(QStringLiteral("%names"), names.join(QStringLiteral(", ")));
}

// Puts the page's titles in place of field keys in a reason. With name titled "Name" and site_name
// titled "Site", the reason "The name must match site_name" becomes "The "Name" must match
// "Site"".
QString zv_saving::field_titled(const zv_string& spec, const QString& reason)
{
    // The page's names of its fields, from the tags of its change history.
    QHash<QString, QString> titles;
    const zv_string history(spec.get_string(QStringLiteral("individual_change_history")));
    long long position = 0;
    // get_from_list() moves position past what it reads; a position that stands still marks the
    // end, and the count bounds the loop besides. For a code listed twice the later title stands.
    for (int read = 0; read < 1000; ++read) {
        const long long before = position;
        const zv_string tag(history.get_from_list(position, QStringLiteral("tag")));
        if (position == before)
            break;
        const QString code = tag.get_string(QStringLiteral("code"));
        if (!code.isEmpty())
            titles.insert(code, tag.get_string(QStringLiteral("name")));
    }
    // A key stands as a word of its own: one with "_" or "." anywhere, a plain one after "The ".
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9_.]*[A-Za-z0-9]|[A-Za-z]"));
    QString titled;
    int from = 0;
    auto match = word.globalMatch(reason);
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        const QString key = found.captured();
        const auto title = titles.constFind(key);
        // This keeps ordinary words that happen to be keys: "name" in "the given name" is left
        // alone.
        const bool keyish = key.contains(QLatin1Char('_')) || key.contains(QLatin1Char('.')) ||
                            reason.midRef(0, found.capturedStart()).endsWith(QLatin1String("The "));
        if (title == titles.cend() || title->isEmpty() || !keyish)
            continue;
        titled +=
            reason.mid(from, found.capturedStart() - from) + QLatin1Char('"') + *title + QLatin1Char('"');
        from = found.capturedEnd();
    }
    // from is the end of the last replacement, so this adds the rest, or the whole reason when
    // nothing was replaced.
    return titled + reason.mid(from);
}

// Reasons are compared after their keys are titled, so two that read the same to the user are
// counted together. A, B, A gives the label, "A (2)" and "B". If all are blank the result is
// empty, and attach() then shows the head without a reasons part.
QString zv_saving::grouped_reasons(const zv_string& spec, const QStringList& reasons)
{
    // Each reason once, in the order first given, with how many records it was given for.
    QStringList order;
    QHash<QString, int> counts;
    for (const QString& reason : reasons) {
        const QString titled = field_titled(spec, reason.trimmed());
        if (titled.isEmpty())
            continue;
        if (!counts.contains(titled))
            order << titled;
        ++counts[titled];
    }
    if (order.isEmpty())
        return QString();
    QStringList lines{spec.get_string(QStringLiteral("refused_reasons_label"))};
    for (const QString& reason : qAsConst(order))
        lines << (counts.value(reason) > 1 ? reason + QStringLiteral(" (") +
                                                 QString::number(counts.value(reason)) + QStringLiteral(")")
                                           : reason);
    return lines.join(QLatin1Char('\n'));
}

// The clock restarts at each message, even one with the same text, so the one-second test in the
// send handler measures from the latest.
void zv_save_queue::note_page_message(QString text)
{
    m_page_message = text;
    m_page_message_clock.start();
}

QString zv_saving::question_title(const zv_string& spec, const QString& connection_name)
{
    return spec.get_string(QStringLiteral("application_title")) + QStringLiteral(": ") + connection_name;
}
