#include "zv_save_queue.h"

#include "zv_modal.h"
#include "zv_string.h"

#include <QPushButton>

bool zv_save_queue::save(bool ask, const QString& title, const QString& question,
                         const std::function<bool()>& may_send)
{
    bool sendable = false;
    for (const s_change& change : qAsConst(m_queued))
        sendable = sendable || !m_refused.contains(change.zvid);
    if (!sendable)
        return sending();
    if (ask) {
        emit message_signal(QString());
        const auto answer =
            zv_modal::question(m_page, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            drop_queued();
            return sending();
        }
        if (!may_send())
            return false;
    }
    return send();
}

void zv_save_queue::attach(const s_save_queue_page& page)
{
    m_page = page.page;
    connect(this, &zv_save_queue::send_signal, page.page, [this, page] {
        for (QPushButton* button : page.save_buttons())
            if (button)
                button->setDisabled(true);
        // The message line says what went, after a warning the save has just given; once the station
        // has stored all of it, that it is saved, unless the page has spoken since.
        if (m_in_flight.isEmpty())
            return;
        QString text = page.spec.get_string(page.text_prefix + QStringLiteral("_changes_sent_message"))
                           .replace(QStringLiteral("%n"), QString::number(m_in_flight.size()));
        if (!m_page_message.isEmpty() && m_page_message != m_sent_message && m_page_message_clock.isValid() &&
            m_page_message_clock.elapsed() < 1000)
            text.prepend(m_page_message + QStringLiteral("\n"));
        m_sent_message = text;
        emit message_signal(text);
    });
    connect(this, &zv_save_queue::confirmed_signal, page.page, [this, page] {
        if (m_page_message == m_sent_message)
            emit message_signal(
                page.spec.get_string(page.text_prefix + QStringLiteral("_changes_saved_message")));
    });
    connect(page.page, SIGNAL(msg_display(QString)), this, SLOT(note_page_message(QString)));
    connect(this, &zv_save_queue::returned_signal, page.page, [this, page](bool timed_out) {
        emit message_signal(page.spec.get_string(page.text_prefix +
                                                 (timed_out ? QStringLiteral("_changes_timed_out_warning")
                                                            : QStringLiteral("_changes_not_saved_warning"))));
        page.buttons_back();
    });
    connect(
        this, &zv_save_queue::refused_signal, page.page,
        [this, page](QString zvid, QString) {
            if (!m_refused.contains(zvid))
                return;
            const QString name = page.record_name(zvid);
            QString text =
                page.spec.get_string(page.text_prefix + QStringLiteral("_change_refused_question"));
            text.replace(QStringLiteral("%name"), name.isEmpty() ? zvid : name);
            emit message_signal(text);
            const auto answer =
                zv_modal::question(page.page, zv_saving::question_title(page.spec, page.connection_name),
                                   text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer != QMessageBox::Yes && m_refused.contains(zvid)) {
                drop_record(zvid);
                if (page.dropped)
                    page.dropped(zvid);
            }
        },
        Qt::QueuedConnection);
}

void zv_save_queue::note_page_message(QString text)
{
    m_page_message = text;
    m_page_message_clock.start();
}

QString zv_saving::question_title(const zv_string& spec, const QString& connection_name)
{
    return spec.get_string(QStringLiteral("application_title")) + QStringLiteral(": ") + connection_name;
}
