#include "zv4editor.h"

#include "zv_modal.h"
#include "zv_update_client.h"

#include <QUrl>

namespace {

const QString built_in_version = QStringLiteral("4.3.500");
// Every genuine answer of the update host carries both marker tags inside its enciphered part.
const QString first_marker = QStringLiteral("<zv_genuine>");
const QString second_marker = QStringLiteral("<zv_offer>");
// An answer larger than this is not an update answer; the check ends without a question.
constexpr int reply_cap = 64 * 1024;

} // namespace

void zv4editor::check_for_update()
{
    if (m_update.update_client)
        return;
    // The update host is a setting of the installation; without one there is nothing to ask.
    if (m_update_host.isEmpty())
        return;
    m_update.reply_buffer.clear();
    m_update.update_client = new zv_update_client(this);
    connect(m_update.update_client, &zv_update_client::finished, this, &zv4editor::update_message);
    const QString request = QStringLiteral("GET /ed_version.xml?") + m_update.installation_id.m_text +
                            QStringLiteral(" HTTP/1.1\r\nHost: ") + m_update_host +
                            QStringLiteral("\r\nUser-Agent: zv4editor\r\nAccept: text/html\r\n"
                                           "Accept-Language: en-gb,en;\r\nAccept-Charset: utf-8\r\n"
                                           "Connection: keep-alive\r\n\r\n");
    m_update.update_client->send(m_update_host, m_update_port, request);
}

void zv4editor::update_message(QByteArray data)
{
    if (!m_update.update_client)
        return;
    m_update.reply_buffer.append(data);
    if (m_update.reply_buffer.size() > reply_cap) {
        m_update.update_client->die();
        m_update.reply_buffer.clear();
        return;
    }
    if (!m_update.reply_buffer.contains("</update_information>"))
        return;
    m_update.update_client->die();

    zv_string answer;
    answer.set_bytes(m_update.reply_buffer);
    m_update.reply_buffer.clear();
    if (answer.get_string(QStringLiteral("company")) != QLatin1String("Zovira") ||
        answer.get_string(QStringLiteral("product")) != QLatin1String("Editor"))
        return;
    const QString latest = answer.get_string(QStringLiteral("latest_version"));
    if (latest == built_in_version)
        return;
    const zv_string info(
        m_cipher.decrypt_to_string(answer.get_bytes(QStringLiteral("encrypted_version_info"))));
    if (!info.m_text.contains(first_marker) || !info.m_text.contains(second_marker))
        return;
    if (latest == m_update.last_version_checked.m_text)
        return;
    m_update.last_version_checked.m_text = latest;
    m_update.last_version_checked.save_file(m_data_folder + QStringLiteral("last_version_checked"));

    const QUrl link(zv_string(info.get_string(QStringLiteral("mac"))).get_string(QStringLiteral("link")));
    // Only a web address is handed to the desktop: any other scheme could open a local program.
    if (link.isEmpty() || !link.isValid() ||
        (link.scheme() != QLatin1String("https") && link.scheme() != QLatin1String("http")))
        return;
    const auto choice = zv_modal::question(this, spec_text(QStringLiteral("application_title")),
                                           spec_text(QStringLiteral("update_question")),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (choice == QMessageBox::Yes)
        zv_modal::open_url(link);
}

void zv4editor::edit_update_slot(int state)
{
    m_configuration.set(QStringLiteral("do_not_check_for_updates"),
                        state == 2 ? QStringLiteral("1") : QStringLiteral("0"));
}
