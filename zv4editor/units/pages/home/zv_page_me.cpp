/*
 * Builds and tears down the view inside the home page's scroll area, switching it between the
 * logo, the connection progress and the main screen. create_view discards the old view through
 * delete_view before it makes a new one, and the display methods then fill m_layout. Row widgets,
 * headings and activity bars outlast a view: delete_view moves them to a hidden parking widget,
 * from which they can be placed again. clear() instead deletes them and returns to the logo with
 * the station's values reset. Buttons report through change_view, which opens a link or emits
 * view_change_button.
 */
#include "zv_page_me.h"

#include "zv_home_protocol.h"
#include "zv_home_text.h"
#include "zv_label.h"
#include "zv_modal.h"
#include "zv_push_button.h"
#include "zv_splitter.h"
#include "zv_splitter_handle.h"
#include "zv_tool_button.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace zv_home;

zv_page_me::zv_page_me(QWidget* parent, QString spec) : QScrollArea(parent)
{
    // Must exist before the first view goes, because park() leaves a widget where it is when there
    // is no parking place. As a child of the page, not of the view, it survives delete_view, and
    // being hidden it keeps the parked widgets off the screen.
    m_parking = new QWidget(this);
    m_parking->hide();
    // Set before display_logo, whose texts and help links are read from m_spec through text().
    m_spec = zv_string(spec);
    display_logo();
    m_exam_status_list = m_spec.get_clean_list(QStringLiteral("exam_status_list"), QStringLiteral("|"));
    m_logged_on_list = m_spec.get_clean_list(QStringLiteral("logged_on_list"), QStringLiteral("|"));
    m_platform_list = m_spec.get_clean_list(QStringLiteral("platform_list"), QStringLiteral(","));
    m_agent_list = m_spec.get_clean_list(QStringLiteral("agent_list"), QStringLiteral(","));
    m_user_type_titles = QStringLiteral("0,1,2,3,4,5").split(QLatin1Char(','));
    m_status_panel.status_message = text(QStringLiteral("normal_status"));
}

void zv_page_me::create_view()
{
    // Any new view ends the logo state; display_logo sets the flag again once it has filled its
    // view.
    m_logo_shown = false;
    if (m_view)
        delete_view();
    m_view = new QWidget(viewport());
    m_view->setBackgroundRole(QPalette::Light);
    m_layout = new QVBoxLayout(m_view);
    m_splitter = new zv_splitter(m_view);
    m_splitter->setOrientation(Qt::Vertical);
    m_splitter->setChildrenCollapsible(false);
    setWidget(m_view);
    setWidgetResizable(true);
    // A bar only when there is something to scroll: the page mostly fits, and an idle bar misleads.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void zv_page_me::park(QWidget* widget)
{
    // The new parent takes the widget out of its old frame, so deleting that frame no longer
    // deletes the widget. Null pointers, as in a row that lacks some widgets, are passed over.
    if (widget && m_parking)
        widget->setParent(m_parking);
}

void zv_page_me::park_row(const zv_user_display& row)
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{row.type_icon, row.name_label, row.account_label, row.type_label,
                                         row.host_label, row.exam_label, row.inactivity_label})
        park(widget);
}

void zv_page_me::park_row(const zv_server_display& row)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{
             row.icon_label, row.name_label, row.live_users_label, row.databases_label, row.host_label,
             row.mean_label, row.max_label, row.errors_label})
        park(widget);
}

void zv_page_me::park_lasting_widgets()
{
    for (QList<zv_result_display>* rows : {&m_live_results, &m_paused_results}) {
        for (const zv_result_display& row : qAsConst(*rows)) {
            for (QWidget* widget : std::initializer_list<QWidget*>{
                     row.exam_label, row.name_button, row.logged_in_label, row.started_label,
                     row.last_contact_label, row.percent_label, row.progress_bar, row.force_pause_button,
                     row.force_finish_button})
                park(widget);
        }
    }
    for (const zv_user_display& row : qAsConst(m_users))
        park_row(row);
    park_row(m_user_heading);
    for (const zv_server_display& row : qAsConst(m_servers))
        park_row(row);
    park_row(m_server_heading);
    const zv_system_bars& bars = m_system_bars;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{bars.live_label, bars.user_label, bars.status_label, bars.live_bar,
                                         bars.user_bar, bars.status_bar})
        park(widget);
}

void zv_page_me::delete_view()
{
    // Rows, headings, captions and bars belong to the page's records, not to one view: they are kept
    // aside and placed into the next view's grids instead of going with the old frames.
    park_lasting_widgets();
    // deleteLater leaves the deletion to the event loop, so a button inside the old view may start
    // the rebuild from its own click without being destroyed while its signal is still running.
    for (zv_splitter_panel* panel :
         {&m_live_panel, &m_paused_panel, &m_user_panel, &m_status_panel, &m_system_panel}) {
        if (panel->frame_layout)
            panel->frame_layout->deleteLater();
        if (panel->grid)
            panel->grid->deleteLater();
        if (panel->frame)
            panel->frame->deleteLater();
        if (panel->handle)
            panel->handle->deleteLater();
    }
    if (m_layout) {
        m_layout->deleteLater();
        m_layout = nullptr;
    }
    if (m_splitter) {
        m_splitter->deleteLater();
        m_splitter = nullptr;
    }
    if (m_view) {
        // takeWidget releases the view from the scroll area; without it the next setWidget would
        // delete the old view at once instead of leaving it to deleteLater.
        takeWidget();
        m_view->deleteLater();
        m_view = nullptr;
    }
}

// Reads one button element per round, with pos carrying the place in the list from call to call,
// and stops at the first empty element or after help_links buttons. The result tells display_logo
// whether the holder is worth keeping.
int zv_page_me::add_help_links(QGridLayout* grid, QWidget* holder)
{
    const zv_string links(text(QStringLiteral("help_link_buttons")));
    long long pos = 0;
    int made = 0;
    while (made < help_links) {
        const zv_string button(links.get_from_list(pos, QStringLiteral("button")));
        if (button.is_empty())
            break;
        auto* tool = new zv_tool_button(button.get_string(QStringLiteral("name")), holder,
                                        resources + QStringLiteral("empty_video.png"), 30, 30,
                                        button.get_string(QStringLiteral("link")), 1);
        tool->setToolTip(button.get_string(QStringLiteral("tooltip")));
        connect(tool, SIGNAL(click_signal(QString, int)), this, SLOT(change_view(QString, int)));
        // Four to a row: the sixth button has made = 5 and lands in row 1, column 1.
        grid->addWidget(tool, made / 4, made % 4, Qt::AlignCenter);
        ++made;
    }
    return made;
}

void zv_page_me::display_logo()
{
    // Its help links and texts come from the page's own texts, which do not change.
    if (m_logo_shown && m_view)
        return;
    create_view();
    if (!m_view)
        return;
    auto* box = new QVBoxLayout;
    box->addStretch(2);
    auto* logo = new QLabel(m_view);
    logo->setPixmap(QPixmap(resources + QStringLiteral("owl.png")));
    box->addWidget(logo, 0, Qt::AlignCenter);
    box->addStretch(2);

    // The links' buttons take their look from their holder's one style sheet.
    auto* links = new QWidget(m_view);
    zv_tool_button::hold_rules(links);
    auto* grid = new QGridLayout(links);
    grid->setContentsMargins(0, 0, 0, 0);
    if (add_help_links(grid, links) > 0) {
        box->addStretch(0);
        box->addWidget(links);
        box->addStretch(0);
    } else {
        // With no links the holder is in no layout and holds no button, so it can go at once.
        delete links;
    }
    box->addStretch(2);

    auto* help =
        new zv_tool_button(text(QStringLiteral("help_button")), m_view,
                           resources + QStringLiteral("help.png"), 120, 100, QStringLiteral("page_help"), 0);
    connect(help, SIGNAL(click_signal(QString, int)), this, SLOT(change_view(QString, int)));
    box->addWidget(help, 0, Qt::AlignCenter);

    // Dropping two characters turns "4.3.500" into "4.3.5".
    auto* version = plain_label(text(QStringLiteral("editor_version")) + QStringLiteral(" ") +
                                    client_version.left(client_version.size() - 2),
                                m_view);
    QFont font = version->font();
    // pointSize() is -1 for a font sized in pixels, and setPointSize needs a value above zero,
    // hence the lower bound of 1.
    font.setPointSize(qMax(1, font.pointSize() - 2));
    version->setFont(font);
    version->setAlignment(Qt::AlignRight);
    box->addWidget(version);
    m_layout->addLayout(box);
    // Set last, because create_view has just reset it; from here on a repeated call returns early
    // while this view exists.
    m_logo_shown = true;
}

// Forgets the station. The rows, headings and bars are deleted and their records emptied before
// display_logo runs, so that a rebuild there finds nothing of the old station to park.
void zv_page_me::clear()
{
    m_settings = zv_string();
    m_restricted = false;
    for (const zv_result_display& row : qAsConst(m_live_results))
        remove_result(row);
    m_live_results.clear();
    m_banned_ips.clear();
    for (const zv_result_display& row : qAsConst(m_paused_results))
        remove_result(row);
    m_paused_results.clear();
    for (const zv_user_display& row : qAsConst(m_users))
        remove_user(row);
    m_users.clear();
    remove_user(m_user_heading);
    // A fresh record drops the pointers, which would otherwise stay set until the event loop
    // deletes the widgets, and the next rebuild could park a widget already on its way out.
    m_user_heading = zv_user_display();
    for (const zv_server_display& row : qAsConst(m_servers))
        remove_server(row);
    m_servers.clear();
    remove_server(m_server_heading);
    m_server_heading = zv_server_display();
    zv_system_bars& bars = m_system_bars;
    for (QTimer* timer : {bars.live_timer.data(), bars.user_timer.data(), bars.status_timer.data()}) {
        if (timer) {
            // Stopped first, as the deletion waits for the event loop and a running timer could
            // still fire until then.
            timer->stop();
            timer->deleteLater();
        }
    }
    for (QWidget* widget :
         std::initializer_list<QWidget*>{bars.live_label, bars.user_label, bars.status_label, bars.live_bar,
                                         bars.user_bar, bars.status_bar}) {
        if (widget)
            widget->deleteLater();
    }
    m_system_bars = zv_system_bars();
    display_logo();
    m_date_format.clear();
    m_my_details.account_id.clear();
    m_station_address.clear();
    m_status_panel.errors_number = 0;
    m_status_panel.status_message = text(QStringLiteral("normal_status"));
    m_user_panel.guests_number = 0;
    m_user_panel.users_number = 0;
    m_my_details.user_type = 0;
    for (zv_splitter_panel* panel :
         {&m_live_panel, &m_paused_panel, &m_user_panel, &m_status_panel, &m_system_panel})
        panel->enabled = false;
    // What belongs to the previous station goes too, so that another station starts afresh.
    m_service_name.clear();
    m_force_finish_level = 5;
    m_user_type_titles = QStringLiteral("0,1,2,3,4,5").split(QLatin1Char(','));
}

void zv_page_me::update_log_on_info()
{
    if (!m_log_on_label)
        return;
    QString name = m_connection_record.get_string(QStringLiteral("username"));
    // The personal database's one user has no station type: its offer is its own, so no title is named.
    const bool local = name.isEmpty();
    if (local)
        name = text(QStringLiteral("local_log_on"));
    // Each "(w)" is taken out of the shown name: "ann(w)" shows as "ann".
    name.remove(QStringLiteral("(w)"));
    // Indexed by user type; the empty entry at 0 just keeps type 1 at index 1, since the test
    // below admits 1 to 5.
    static const char* const title_keys[] = {"",
                                             "user_title",
                                             "tutor_title",
                                             "learning_manager_title",
                                             "database_manager_title",
                                             "super_user_title"};
    const int type = user_type();
    // With type 2 and a tutor_title of "Tutor" the line ends in "(Tutor)"; a title that is empty
    // after trimming leaves the brackets out.
    const QString title = !local && type >= 1 && type <= 5
                              ? m_settings.get_string(QString::fromLatin1(title_keys[type])).trimmed()
                              : QString();
    // The names are the user's and the station's: escaped, so that only our own bold shows.
    m_log_on_label->setTextFormat(Qt::RichText);
    m_log_on_label->setText(
        text(QStringLiteral("connection")) + QStringLiteral(" <b>") +
        m_connection_record.get_string(QStringLiteral("connection_name")).toHtmlEscaped() +
        QStringLiteral("</b><br/>") + text(QStringLiteral("logged_on_as")) + QStringLiteral(" <b>") +
        name.toHtmlEscaped() +
        (title.isEmpty() ? QString() : QStringLiteral(" (") + title.toHtmlEscaped() + QStringLiteral(")")) +
        QStringLiteral("</b>"));
}

void zv_page_me::change_view(QString id, int type)
{
    // Type 1 marks an id that is itself an address to open; any other type makes id the name of a
    // view, as "page_help" with 0 from the logo's help button.
    if (type == 1)
        zv_modal::open_url(QUrl(id, QUrl::TolerantMode));
    else
        emit view_change_button(id);
}

void zv_page_me::show_connection_progress()
{
    // A bar that still exists means progress is already on show, so a second call keeps it and its
    // value.
    if (m_connecting_bar)
        return;
    create_view();
    if (!m_view)
        return;
    auto* grid = new QGridLayout;
    m_connecting_label = plain_label(QString(), m_view);
    grid->addWidget(m_connecting_label, 0, 0);
    m_connecting_bar = new QProgressBar(m_view);
    m_connecting_bar->setTextVisible(false);
    // connection_progress passes its value on unscaled, and QProgressBar ignores a value outside 0
    // to 300.
    m_connecting_bar->setRange(0, 300);
    m_connecting_bar->setValue(0);
    grid->addWidget(m_connecting_bar, 1, 0);
    grid->setColumnMinimumWidth(0, 300);
    auto* box = new QHBoxLayout;
    box->addStretch(1);
    box->addLayout(grid);
    box->addStretch(1);
    m_layout->addStretch(2);
    m_layout->addLayout(box);
    m_layout->addStretch(2);
}

void zv_page_me::hide_connection_progress()
{
    if (!m_connecting_bar)
        return;
    m_connecting_bar->deleteLater();
    // Cleared by hand because deleteLater acts later: until then the pointer would still look set,
    // and show_connection_progress would return without building a new bar.
    m_connecting_bar = nullptr;
    if (m_connecting_label) {
        m_connecting_label->deleteLater();
        m_connecting_label = nullptr;
    }
    display_main_screen();
}

void zv_page_me::connection_progress(int value)
{
    if (m_connecting_bar)
        m_connecting_bar->setValue(value);
}

void zv_page_me::connection_info(QString info)
{
    if (m_connecting_label)
        m_connecting_label->setText(info);
    // The text must paint while its sender keeps the loop busy; a click must not re-enter that work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Deletes the widgets but no list entry: the record passed in is a copy, so the caller must also
// drop its own, as remove_row_at and clear() do.
void zv_page_me::remove_result(zv_result_display row)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{
             row.exam_label, row.name_button, row.logged_in_label, row.started_label, row.last_contact_label,
             row.percent_label, row.progress_bar, row.force_pause_button, row.force_finish_button}) {
        if (widget)
            widget->deleteLater();
    }
}

void zv_page_me::remove_user(zv_user_display row)
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{row.type_icon, row.name_label, row.account_label, row.type_label,
                                         row.host_label, row.exam_label, row.inactivity_label}) {
        if (widget)
            widget->deleteLater();
    }
}

void zv_page_me::remove_server(zv_server_display row)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{
             row.icon_label, row.name_label, row.live_users_label, row.databases_label, row.host_label,
             row.mean_label, row.max_label, row.errors_label}) {
        if (widget)
            widget->deleteLater();
    }
}
