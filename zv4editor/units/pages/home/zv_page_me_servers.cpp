// Server rows of the status panel: live users, databases and hosts, response times, errors and the
// mark of a server that refuses new log-ons, and the dialog that sets that server's message.
#include "zv_page_me.h"

#include "zv_home_protocol.h"
#include "zv_home_text.h"
#include "zv_label.h"
#include "zv_modal.h"

#include <QLabel>
#include <QPixmap>

using namespace zv_home;

zv_server_display zv_page_me::create_server_display(zv_string data)
{
    zv_server_display row;
    row.server_id = data.get_string(QStringLiteral("server_id"));
    row.icon_label = new QLabel;
    row.icon_label->setPixmap(QPixmap(resources + QStringLiteral("server.png")));
    row.name_label = new zv_label(QString(), nullptr, row.server_id);
    row.name_label->setTextFormat(Qt::PlainText);
    row.name_label->setText(row.server_id);
    connect(row.name_label, SIGNAL(clicked(QString)), this, SLOT(set_no_new_log_ons_msg(QString)));
    row.live_users_label = plain_label();
    row.host_label = plain_label();
    row.databases_label = plain_label();
    row.mean_label = plain_label();
    row.max_label = plain_label();
    row.errors_label = plain_label();
    update_server_display(row, data);
    return row;
}

void zv_page_me::update_server_display(zv_server_display row, zv_string data)
{
    if (row.live_users_label)
        row.live_users_label->setText(data.get_string(QStringLiteral("number_of_live_users")));

    int failing = 0;
    long long pos = 0;
    for (int i = 0; i < databases_counted; ++i) {
        const zv_string database(data.get_from_list(pos, QStringLiteral("database")));
        if (database.is_empty())
            break;
        if (!database.get_string(QStringLiteral("last_error")).isEmpty())
            ++failing;
    }
    const auto as_int = [](long long value) { return int(qBound<long long>(INT_MIN, value, INT_MAX)); };
    const qint64 total_errors = qint64(as_int(data.get_int(QStringLiteral("number_of_errors"), 0))) + failing;

    const auto shown = [&data](int value) { return data.insert_decimal_place(qint64(value) * 100); };
    const QString mean = shown(as_int(data.get_int(QStringLiteral("mean"), 0)));
    const QString max = shown(as_int(data.get_int(QStringLiteral("max"), 0)));
    const QString min = shown(as_int(data.get_int(QStringLiteral("min"), 0)));
    const QString ms = text(QStringLiteral("milliseconds"));
    const QString tip = text(QStringLiteral("mean_response")) + mean + ms + QStringLiteral(", ") +
                        text(QStringLiteral("max_response")) + max + ms + QStringLiteral(", ") +
                        text(QStringLiteral("min_response")) + min + ms;
    const QString central = data.get_string(QStringLiteral("is_central_server"));
    if (row.mean_label) {
        row.mean_label->setText(mean + ms + central);
        row.mean_label->setToolTip(plain_tip(tip));
    }
    if (row.max_label) {
        row.max_label->setText(max + ms + central);
        row.max_label->setToolTip(plain_tip(tip));
    }
    if (row.errors_label) {
        row.errors_label->setText(QString::number(total_errors));
        row.errors_label->setStyleSheet(
            total_errors != 0 ? QStringLiteral("QLabel { color: red; font: bold; }") : QString());
    }
    const QString message = zv_string(data.get_string(QStringLiteral("controller")))
                                .get_string(QStringLiteral("no_new_log_ons_msg"));
    if (row.name_label) {
        if (message.isEmpty()) {
            row.name_label->setText(row.server_id);
            row.name_label->setStyleSheet(QString());
        } else {
            row.name_label->setText(row.server_id + text(QStringLiteral("set_to_reject")));
            row.name_label->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        }
    }

    QStringList names;
    QStringList hosts;
    int current = -1;
    pos = 0;
    for (int i = 0; i < databases_listed; ++i) {
        const zv_string database(data.get_from_list(pos, QStringLiteral("database")));
        if (database.is_empty())
            break;
        QString name = database.get_string(QStringLiteral("service_name"));
        if (database.get_int(QStringLiteral("db_type"), 0) == 2)
            name += QLatin1Char('*');
        if (name == m_service_name)
            current = i;
        names << name;
        hosts << database.get_string(QStringLiteral("host_name"));
    }
    if (!names.isEmpty() && row.databases_label) {
        row.databases_label->setText(QString::number(names.size()));
        row.databases_label->setToolTip(plain_tip(names.join(QStringLiteral(", "))));
    }
    if (!hosts.isEmpty() && row.host_label) {
        if (current >= 0)
            hosts.move(current, 0);
        row.host_label->setText(hosts.first());
        row.host_label->setToolTip(plain_tip(hosts.join(QStringLiteral(", "))));
    }
}

void zv_page_me::set_no_new_log_ons_msg(QString id)
{
    if (user_type() != 5)
        return;
    bool accepted = false;
    const QString message = zv_modal::text(this, text(QStringLiteral("no_new_log_ons_title")),
                                           text(QStringLiteral("no_new_log_ons_msg_title")),
                                           text(QStringLiteral("no_new_log_ons_msg")), &accepted);
    if (!accepted)
        return;
    emit call_to_connection_signal(QStringLiteral("<cmd>") + reject_message_command +
                                       QStringLiteral("</cmd><server_id>") + id +
                                       QStringLiteral("</server_id><no_new_log_ons_msg>") + message +
                                       QStringLiteral("</no_new_log_ons_msg>"),
                                   command_timeout_ms);
}
