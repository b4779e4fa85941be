// The main screen: navigation buttons, help links, the coloured monitor panels with their headings,
// the activity bars, and the log-on and version lines.
#include "zv_page_me.h"

#include "zv_home_protocol.h"
#include "zv_home_text.h"
#include "zv_label.h"
#include "zv_splitter.h"
#include "zv_splitter_handle.h"
#include "zv_tool_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace zv_home;

namespace {

struct s_navigation
{
    const char* page;
    const char* text_key;
    const char* icon;
};

const s_navigation navigation[] = {
    {"page_content", "content_button", "content.png"},
    {"page_users", "users_button", "users.png"},
    {"page_user_groups", "usergroups_button", "groups.png"},
    {"page_accounts", "accounts_button", "organizations.png"},
    {"page_analysis", "analysis_button", "reports.png"},
    {"page_database", "database_button", "database.png"},
    {"page_logs", "logs_button", "logs.png"},
};

QString without_last_two(const QString& version)
{
    return version.size() <= 2 ? QString() : version.left(version.size() - 2);
}

QString replaced(QString text, const QString& marker, const QString& value)
{
    return text.replace(marker, value);
}

void finish_grid(QGridLayout* grid)
{
    grid->setColumnStretch(0, 0);
    for (int column = 1; column < grid->columnCount(); ++column)
        grid->setColumnStretch(column, 1);
    grid->setVerticalSpacing(0);
    grid->setRowMinimumHeight(1, 10);
}

QProgressBar* activity_bar()
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 6);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(10);
    return bar;
}

} // namespace

void zv_page_me::build_panel(zv_splitter_panel& panel, const QString& heading, const QString& colour)
{
    panel.frame = new QWidget(m_splitter);
    panel.grid = new QGridLayout;
    panel.frame_layout = new QVBoxLayout(panel.frame);
    panel.frame_layout->addLayout(panel.grid, 0);
    panel.frame_layout->addStretch(0);
    m_splitter->addWidget(panel.frame);
    panel.handle = qobject_cast<zv_splitter_handle*>(m_splitter->handle(m_splitter->indexOf(panel.frame)));
    if (panel.handle)
        panel.handle->set_colour_and_name(heading, colour);
}

void zv_page_me::place_user_row(const zv_user_display& row, int line)
{
    QGridLayout* grid = m_user_panel.grid;
    if (!grid)
        return;
    QWidget* const widgets[] = {row.type_icon,  row.name_label, row.type_label,      row.account_label,
                                row.host_label, row.exam_label, row.inactivity_label};
    for (int column = 0; column < 7; ++column) {
        if (widgets[column])
            grid->addWidget(widgets[column], line, column);
    }
}

void zv_page_me::place_server_row(const zv_server_display& row, int line)
{
    QGridLayout* grid = m_status_panel.grid;
    if (!grid)
        return;
    QWidget* const widgets[] = {row.icon_label, row.name_label, row.live_users_label, row.databases_label,
                                row.host_label, row.mean_label, row.max_label,        row.errors_label};
    for (int column = 0; column < 8; ++column) {
        if (widgets[column])
            grid->addWidget(widgets[column], line, column);
    }
}

void zv_page_me::display_main_screen()
{
    create_view();
    if (!m_view)
        return;

    // The buttons are made in the widget that holds them: moving a button with a style sheet of its own
    // to another parent styles it anew.
    auto* navigation_widget = new QWidget(m_splitter);
    zv_tool_button::hold_rules(navigation_widget);
    auto* navigation_row = new QHBoxLayout;
    navigation_row->addStretch(1);
    auto* help_grid = new QGridLayout;
    auto add_button = [&](const QString& text_key, const QString& icon, const QString& page) {
        auto* button =
            new zv_tool_button(text(text_key), navigation_widget, resources + icon, 120, 100, page, 0);
        connect(button, SIGNAL(click_signal(QString, int)), this, SLOT(change_view(QString, int)));
        navigation_row->addWidget(button);
        navigation_row->addStretch(1);
    };
    for (const s_navigation& entry : navigation) {
        if (m_views.contains(QString::fromLatin1(entry.page)))
            add_button(QString::fromLatin1(entry.text_key), QString::fromLatin1(entry.icon),
                       QString::fromLatin1(entry.page));
    }
    add_button(QStringLiteral("help_button"), QStringLiteral("help.png"), QStringLiteral("page_help"));
    const int links =
        m_views.contains(QStringLiteral("help_links")) ? add_help_links(help_grid, navigation_widget) : 0;

    m_log_on_label = new QLabel(m_view);
    update_log_on_info();
    auto* bottom_row = new QHBoxLayout;
    bottom_row->addWidget(m_log_on_label);
    bottom_row->addStretch(0);
    // The personal database has no station, so it has no station version to show.
    QString server_version = without_last_two(m_settings.get_string(QStringLiteral("server_version_number")));
    if (server_version.isEmpty() && m_connection_record.get_string(QStringLiteral("username")).isEmpty())
        server_version = text(QStringLiteral("no_server_version"));
    auto* version =
        plain_label(text(QStringLiteral("editor_version")) + QStringLiteral(" ") +
                        without_last_two(client_version) + QStringLiteral("\n") +
                        text(QStringLiteral("server_version")) + QStringLiteral(" ") + server_version,
                    m_view);
    QFont font = version->font();
    font.setPointSize(qMax(1, font.pointSize() - 2));
    version->setFont(font);
    version->setAlignment(Qt::AlignRight);
    bottom_row->addWidget(version);

    if (links > 0) {
        auto* column = new QVBoxLayout(navigation_widget);
        column->addLayout(navigation_row);
        column->addStretch(0);
        column->addLayout(help_grid);
        column->addStretch(0);
    } else {
        delete help_grid;
        navigation_widget->setLayout(navigation_row);
    }
    m_splitter->addWidget(navigation_widget);

    if (m_live_panel.enabled) {
        build_panel(m_live_panel,
                    replaced(text(QStringLiteral("live_heading")), QStringLiteral("__results_number__"),
                             QString::number(m_live_results.size())),
                    QStringLiteral("ffe8e8"));
        for (int i = 0; i < m_live_results.size(); ++i)
            display_result_bar(m_live_results[i], m_live_panel, 2 * i);
        if (m_live_panel.grid) {
            for (int column = 0; column < m_live_panel.grid->columnCount(); ++column)
                m_live_panel.grid->setColumnStretch(column, 3);
        }
    }
    if (m_paused_panel.enabled) {
        build_panel(m_paused_panel,
                    replaced(text(QStringLiteral("paused_heading")), QStringLiteral("__results_number__"),
                             QString::number(m_paused_results.size())),
                    QStringLiteral("ffffd0"));
        for (int i = 0; i < m_paused_results.size(); ++i)
            display_result_bar(m_paused_results[i], m_paused_panel, 2 * i);
    }
    enforce_force_finish_privilege();

    if (m_user_panel.enabled) {
        QString heading = text(QStringLiteral("user_list_heading"));
        if (user_type() == 5)
            heading +=
                replaced(text(QStringLiteral("user_list_heading_guests")),
                         QStringLiteral("__guests_number__"), QString::number(m_user_panel.guests_number));
        heading.replace(QStringLiteral("__users_number__"), QString::number(m_user_panel.users_number));
        build_panel(m_user_panel, heading, QStringLiteral("e0ffe0"));
        const QStringList headings =
            m_spec.get_gap_list(QStringLiteral("user_headings_list"), QStringLiteral(","));
        zv_user_display& head = m_user_heading;
        if (headings.size() >= 6) {
            if (!head.name_label)
                head.name_label = new zv_label(headings.at(0), nullptr, QString());
            if (!head.type_label)
                head.type_label = plain_label(headings.at(1));
            if (!head.account_label)
                head.account_label = new zv_label(headings.at(2), nullptr, QString());
            if (!head.host_label)
                head.host_label = plain_label(headings.at(3));
            if (!head.exam_label)
                head.exam_label = plain_label(headings.at(4));
            if (!head.inactivity_label)
                head.inactivity_label = plain_label(headings.at(5));
        }
        if (QGridLayout* grid = m_user_panel.grid) {
            if (head.name_label)
                grid->addWidget(head.name_label, 0, 0, 1, 2);
            QWidget* const others[] = {head.type_label, head.account_label, head.host_label, head.exam_label,
                                       head.inactivity_label};
            for (int i = 0; i < 5; ++i) {
                if (others[i])
                    grid->addWidget(others[i], 0, i + 2);
            }
            for (int i = 0; i < m_users.size(); ++i)
                place_user_row(m_users.at(i), i + 2);
            finish_grid(grid);
        }
    }

    if (m_status_panel.enabled) {
        QString heading = text(QStringLiteral("status_heading"));
        heading.replace(QStringLiteral("__errors_number__"), QString::number(m_status_panel.errors_number));
        heading.replace(QStringLiteral("__banned_number__"), QString::number(m_banned_ips.size()));
        heading.replace(QStringLiteral("__status_message__"), m_status_panel.status_message);
        build_panel(m_status_panel, heading, QStringLiteral("e8e8ff"));
        const QStringList headings =
            m_spec.get_clean_list(QStringLiteral("server_headings_list"), QStringLiteral(","));
        zv_server_display& head = m_server_heading;
        if (headings.size() >= 7) {
            if (!head.name_label)
                head.name_label = new zv_label(headings.at(0), nullptr, QString());
            QPointer<QLabel>* fields[] = {&head.live_users_label, &head.databases_label, &head.host_label,
                                          &head.mean_label,       &head.max_label,       &head.errors_label};
            for (int i = 0; i < 6; ++i) {
                if (!*fields[i])
                    *fields[i] = plain_label(headings.at(i + 1));
            }
        }
        if (QGridLayout* grid = m_status_panel.grid) {
            if (head.name_label)
                grid->addWidget(head.name_label, 0, 0, 1, 2);
            QWidget* const others[] = {head.live_users_label, head.databases_label, head.host_label,
                                       head.mean_label,       head.max_label,       head.errors_label};
            for (int i = 0; i < 6; ++i) {
                if (others[i])
                    grid->addWidget(others[i], 0, i + 2);
            }
            for (int i = 0; i < m_servers.size(); ++i)
                place_server_row(m_servers.at(i), i + 2);
            finish_grid(grid);
        }
    }

    int system_index = -1;
    if (m_system_panel.enabled) {
        system_index = m_splitter->count();
        build_panel(m_system_panel, text(QStringLiteral("system_heading")), QStringLiteral("ffe8e8"));
        zv_system_bars& bars = m_system_bars;
        if (!bars.live_bar) {
            bars.live_label = plain_label(text(QStringLiteral("system_result_label")));
            bars.user_label = plain_label(text(QStringLiteral("user_info_label")));
            bars.status_label = plain_label(text(QStringLiteral("status_info_label")));
            bars.live_bar = activity_bar();
            bars.user_bar = activity_bar();
            bars.status_bar = activity_bar();
        }
        // Captions and bars kept from an earlier build are placed again, so every system panel shows them.
        if (QGridLayout* grid = m_system_panel.grid) {
            QWidget* const line[] = {bars.live_label, bars.live_bar,     bars.user_label,
                                     bars.user_bar,   bars.status_label, bars.status_bar};
            for (int column = 0; column < 6; ++column) {
                if (line[column])
                    grid->addWidget(line[column], 0, column,
                                    column % 2 == 0 ? Qt::AlignRight : Qt::Alignment());
            }
        }
        QPointer<QTimer>* timers[] = {&bars.live_timer, &bars.user_timer, &bars.status_timer};
        const char* pulses[] = {SLOT(live_info_pulse()), SLOT(user_info_pulse()), SLOT(status_info_pulse())};
        for (int i = 0; i < 3; ++i) {
            if (*timers[i])
                continue;
            auto* timer = new QTimer(this);
            timer->setInterval(20);
            connect(timer, SIGNAL(timeout()), this, pulses[i]);
            *timers[i] = timer;
        }
    }

    m_splitter->setCollapsible(0, false);
    m_splitter->setStretchFactor(0, 1);
    for (int i = 1; i < m_splitter->count(); ++i) {
        m_splitter->setCollapsible(i, true);
        if (i != system_index)
            m_splitter->setStretchFactor(i, 9);
    }
    if (links == 0)
        navigation_widget->setMaximumHeight(150);
    m_layout->addWidget(m_splitter, 1);
    m_layout->addLayout(bottom_row);
}

void zv_page_me::pulse(QProgressBar* bar, QTimer* timer)
{
    if (!bar)
        return;
    if (bar->value() < 6) {
        bar->setValue(bar->value() + 1);
        return;
    }
    bar->setValue(0);
    if (timer)
        timer->stop();
}

void zv_page_me::live_info_pulse()
{
    pulse(m_system_bars.live_bar, m_system_bars.live_timer);
}

void zv_page_me::user_info_pulse()
{
    pulse(m_system_bars.user_bar, m_system_bars.user_timer);
}

void zv_page_me::status_info_pulse()
{
    pulse(m_system_bars.status_bar, m_system_bars.status_timer);
}
