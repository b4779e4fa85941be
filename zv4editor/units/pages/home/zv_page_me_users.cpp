// Logged-on user rows: links to the user and the account, type title and icon, tooltips, throwing a
// user off the station, and the users page's question for a user's live exam.
#include "zv_page_me.h"

#include "zv_home_protocol.h"
#include "zv_home_text.h"
#include "zv_label.h"
#include "zv_modal.h"

#include <QLabel>
#include <QPixmap>

using namespace zv_home;

namespace {

// Plain format makes names and account texts from the feed show as written, even when they contain
// something that looks like markup.
zv_label* plain_link(const QString& text, const QString& link)
{
    auto* label = new zv_label(QString(), nullptr, link);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace

// Builds the widgets of one row and leaves the changing texts to update_user_display. The caller
// puts the row into the list and into the grid or the parking place.
zv_user_display zv_page_me::create_user_display(zv_string data)
{
    zv_user_display row;
    row.zvid = data.get_string(QStringLiteral("zvid"));
    row.data = data;
    // The link is the bare zvid, without the prefix used for the name, because user_throw writes
    // the text it receives straight into the command.
    row.type_icon = plain_link(QStringLiteral(" "), row.zvid);
    const bool same_service = data.get_string(QStringLiteral("service_name")) == m_my_details.service_name;
    const QString name = data.get_string(QStringLiteral("first_name")) + QStringLiteral(" ") +
                         data.get_string(QStringLiteral("last_name"));
    const QString account = data.get_string(QStringLiteral("account_name"));
    // Rows of type 5 get an empty link and no connection. For the others the service decides: on
    // the user's own service a click is passed on as user_link, elsewhere it leads to the warning.
    if (data.get_int(QStringLiteral("user_type"), 0) == 5) {
        row.name_label = plain_link(name, QString());
        row.account_label = plain_link(account, QString());
    } else {
        row.name_label = plain_link(name, QStringLiteral("user:") + row.zvid);
        row.account_label =
            plain_link(account, QStringLiteral("org:") + data.get_string(QStringLiteral("account_id")));
        for (zv_label* label : {row.name_label.data(), row.account_label.data()}) {
            if (same_service)
                connect(label, SIGNAL(clicked(QString)), this, SIGNAL(user_link(QString)));
            else
                connect(label, SIGNAL(clicked(QString)), this, SLOT(wrong_service_warning(QString)));
        }
    }
    // The signals and slots are named as text and matched at run time, so renaming one compiles
    // without an error but breaks the connection.
    if (user_type() == 5 && same_service)
        connect(row.type_icon, SIGNAL(clicked(QString)), this, SLOT(user_throw(QString)));
    row.host_label = plain_label(data.get_string(QStringLiteral("host_name")));
    if (user_type() >= 4)
        row.host_label->setToolTip(plain_tip(data.get_string(QStringLiteral("db_name")) +
                                             QStringLiteral(", ") +
                                             data.get_string(QStringLiteral("service_name"))));
    row.exam_label = plain_label(data.get_string(QStringLiteral("exam_name")));
    row.inactivity_label = plain_label();
    QString tip;
    // A missing value becomes -1 and is left out of the tooltip, like one beyond the list. The
    // range is checked before narrowing to int, so a huge number cannot wrap round to a valid
    // index.
    const long long agent = data.get_int(QStringLiteral("agent"), -1);
    if (agent >= 0 && agent < m_agent_list.size())
        tip += m_agent_list.at(int(agent)) + QStringLiteral(", ");
    const long long platform = data.get_int(QStringLiteral("platform"), -1);
    if (platform >= 0 && platform < m_platform_list.size())
        tip += m_platform_list.at(int(platform)) + QStringLiteral(", ");
    tip += data.get_string(QStringLiteral("ip"));
    row.name_label->setToolTip(plain_tip(tip));
    row.type_label = plain_label();
    // Has to come after all labels are made, since the update skips those that are null.
    update_user_display(row, data);
    return row;
}

// The row is a copy that shares its widgets with the one in the list. Changing the labels
// therefore shows on the page, but a value assigned to a field here would be lost.
void zv_page_me::update_user_display(zv_user_display row, zv_string data)
{
    if (row.inactivity_label) {
        const long long minutes = data.get_int(QStringLiteral("user_inactivity"), 0);
        row.inactivity_label->setText(minutes > 0 ? QString::number(minutes) + QStringLiteral(" ") +
                                                        text(QStringLiteral("minutes"))
                                                  : QString());
    }
    if (row.type_label) {
        // An unknown type takes the title of type 0. While the titles are not yet loaded, value()
        // gives an empty text where at() would fail.
        long long type = data.get_int(QStringLiteral("user_type"), 0);
        if (type < 0 || type >= m_user_type_titles.size())
            type = 0;
        row.type_label->setText(m_user_type_titles.value(int(type)));
    }
    if (row.type_icon) {
        // The type text names the picture; anything but a short number finds no file.
        const QString type = data.get_string(QStringLiteral("user_type"));
        // The text becomes part of a file name, 3 giving user3.png, so slashes and dots are
        // refused to keep it from leading to another path. A refused type clears the icon.
        const bool usable =
            type.size() <= 4 && !type.contains(QLatin1Char('/')) && !type.contains(QLatin1Char('.'));
        row.type_icon->setPixmap(
            usable ? QPixmap(resources + QStringLiteral("user") + type + QStringLiteral(".png")) : QPixmap());
    }
    if (row.exam_label)
        row.exam_label->setText(data.get_string(QStringLiteral("exam_name")));
    const QString host = data.get_string(QStringLiteral("host_name"));
    if (row.host_label && row.host_label->text() != host)
        row.host_label->setText(host);
    const QString account = data.get_string(QStringLiteral("account_name"));
    // For a type 5 user the account text stays as it was set when the row was made.
    if (row.account_label && data.get_int(QStringLiteral("user_type"), 0) != 5 &&
        row.account_label->text() != account)
        row.account_label->setText(account);
}

void zv_page_me::wrong_service_warning(QString id)
{
    Q_UNUSED(id)
    emit msg_display(text(QStringLiteral("wrong_service_warning")));
}

// Clears the message line first, then asks. No is the default button, and any answer but Yes ends
// here without a command.
void zv_page_me::user_throw(QString user_id)
{
    emit msg_display(QString());
    if (zv_modal::question(this, text(QStringLiteral("application_title")),
                           text(QStringLiteral("user_throw_question")), QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::No) != QMessageBox::Yes)
        return;
    emit call_to_connection_signal(QStringLiteral("<cmd>") + throw_off_command +
                                       QStringLiteral("</cmd><zvid>") + user_id + QStringLiteral("</zvid>"),
                                   command_timeout_ms);
}

// A paused exam wins over a live one of the same zvid, and its text carries paused_suffix so that
// the receiver can tell them apart. With no exam found, no signal is sent.
void zv_page_me::get_live_user_info_slot(QString zvid)
{
    QString info;
    const int live = find_row(m_live_results, zvid);
    if (live >= 0)
        info = m_live_results.at(live).exam_data.m_text;
    const int paused = find_row(m_paused_results, zvid);
    if (paused >= 0)
        info = m_paused_results.at(paused).exam_data.m_text + paused_suffix;
    if (!info.isEmpty())
        emit live_user_info(zvid, info);
}
