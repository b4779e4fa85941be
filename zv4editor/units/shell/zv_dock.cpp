#include "zv_dock.h"

#include "zv_connect.h"
#include "zv_file_icon.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_page_interface.h"
#include "zv_progress_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct s_page_spec
{
    const char* object_name;
    const char* spec_key;
    const char* name_key;
};

// The pages in stack order.
const s_page_spec page_table[] = {
    {"page_me", "me_spec", "page_me_name"},
    {"page_content", "content_spec", "page_content_name"},
    {"page_users", "user_spec", "page_users_name"},
    {"page_user_groups", "user_groups_spec", "page_usergroups_name"},
    {"page_accounts", "accounts_spec", "page_accounts_name"},
    {"page_analysis", "analysis_spec", "page_analysis_name"},
    {"page_database", "database_spec", "page_database_name"},
    {"page_logs", "logs_spec", "page_logs_name"},
    {"page_help", "help_spec", "page_help_name"},
};

// The content editor's text store beside the content page's own texts: the editor's group, every group
// of the screen library's texts ("screen_texts_" and a name), the Edit menu and the two table widths.
QString editor_texts(const zv_string& specification)
{
    const QString& text = specification.m_text;
    QString texts = specification.get_string(QStringLiteral("editor_spec"));
    const QString prefix = QStringLiteral("<screen_texts_");
    for (int at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
        const int close = text.indexOf(QLatin1Char('>'), at);
        if (close < 0)
            break;
        texts += specification.get_string(text.mid(at + 1, close - at - 1));
    }
    for (const char* key : {"ob_edit", "results_rules_table_widths", "categories_table_widths"}) {
        const QString name = QString::fromLatin1(key);
        texts += QLatin1Char('<') + name + QLatin1Char('>') + specification.get_string(name) +
                 QStringLiteral("</") + name + QLatin1Char('>');
    }
    return texts;
}

} // namespace

zv_dock::zv_dock(const QString& title, QWidget* parent, QString specification, QList<zv_connect*> connections,
                 QString last_connection_id, QString display_levels)
    : QDockWidget(title, parent)
{
    m_specification.m_text = specification;
    m_connections = connections;
    last_connection = last_connection_id;
    m_connection_index = -1;
    if (parent)
        connect(this, SIGNAL(zv_dock_closed(zv_dock*)), parent, SLOT(dock_closed(zv_dock*)));

    m_content_widget = new QWidget;
    setWidget(m_content_widget);
    m_page_list.clear();

    m_display_levels = display_levels;
    m_message = new zv_message(nullptr, spec("application_title") + QStringLiteral(": "), spec("ok_button"));

    // The pages are listed now and made when first shown: only the first, the summary, is made at once.
    for (const s_page_spec& entry : page_table) {
        const QString name = QString::fromLatin1(entry.object_name);
        if (spec(entry.spec_key).isEmpty() || !zv_pages::available(name))
            continue;
        s_view_pair pair;
        pair.page = name;
        pair.name = spec(entry.name_key);
        // Read when drawn: the list shows them only when it opens.
        pair.icon = zv_file_icon(QStringLiteral("../Resources/resources/") + name + QStringLiteral(".png"));
        m_page_list.append(pair);
    }

    // Made in the widget whose layout holds them: moving the pages there afterwards would style every
    // widget with a style sheet of its own in them anew.
    m_stack = new QStackedWidget(m_content_widget);
    if (!m_page_list.isEmpty())
        build_page(m_page_list.first().page);
    // A build without page classes still shows a calm view rather than a bare grey area.
    if (m_page_list.isEmpty()) {
        auto* empty = new QLabel(m_stack);
        empty->setPixmap(QPixmap(QStringLiteral("../Resources/resources/owl_icon.png")));
        empty->setAlignment(Qt::AlignCenter);
        empty->setEnabled(false);
        m_stack->addWidget(empty);
    }

    m_connection_combo = new QComboBox(m_content_widget);
    m_connection_combo->setAttribute(Qt::WA_MacNormalSize);
    // Reached with Tab only, so a click never takes the focus from the page's field.
    m_connection_combo->setFocusPolicy(Qt::TabFocus);

    m_progress_bar = new QProgressBar(m_content_widget);
    m_progress_bar->setAttribute(Qt::WA_MacNormalSize);
    m_progress_bar->setTextVisible(false);
    m_progress_bar->setRange(0, 300);
    m_progress_bar->setValue(0);
    m_status_label = new QLabel(m_content_widget);
    m_status_label->setAttribute(Qt::WA_MacNormalSize);

    m_connection_button = new QPushButton(m_content_widget);
    m_connection_button->setFocusPolicy(Qt::NoFocus);
    m_connection_button->setAttribute(Qt::WA_MacNormalSize);
    connect(m_connection_button, &QPushButton::clicked, this, &zv_dock::connection_button_press);

    m_view_combo = new QComboBox(m_content_widget);
    m_view_combo->setAttribute(Qt::WA_MacNormalSize);
    m_view_combo->setFocusPolicy(Qt::TabFocus);
    if (!m_page_list.isEmpty()) {
        const s_view_pair& first = m_page_list.first();
        m_view_combo->addItem(first.icon, first.name, first.page);
    }
    if (m_view_combo->count() > 0)
        m_view_combo->setCurrentIndex(0);
    m_view_combo->setStyleSheet(
        // The list drops below the menu, so that its first page stays on the screen.
        QStringLiteral(
            "QComboBox {padding-left: 8px; combobox-popup: 0;} \nQComboBox QAbstractItemView::item "
            "{ \n padding-top: 12px;\n padding-bottom: 12px;\n }"));
    m_view_combo->setView(new QListView(m_view_combo));
    m_view_combo->setIconSize(QSize(32, 27));
    QFont font = m_view_combo->font();
    font.setPointSizeF(font.pointSizeF() + 2);
    m_view_combo->setFont(font);
    m_view_combo->view()->setFont(font);
    connect(m_view_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &zv_dock::view_change);

    auto* bar = new QGridLayout;
    bar->setHorizontalSpacing(10);
    bar->addWidget(m_view_combo, 0, 0);
    bar->setColumnStretch(0, 2);
    bar->addWidget(new QLabel(m_content_widget), 0, 1);
    bar->setColumnMinimumWidth(1, 30);
    bar->addWidget(new QLabel(spec("dock_connection_label") + QStringLiteral(" "), m_content_widget), 0, 2);
    bar->addWidget(m_connection_combo, 0, 3);
    bar->setColumnStretch(3, 2);
    bar->addWidget(m_progress_bar, 0, 4);
    bar->addWidget(m_status_label, 0, 4);
    bar->setColumnStretch(4, 1);
    bar->addWidget(m_connection_button, 0, 5);

    auto* box = new QVBoxLayout;
    box->setSpacing(0);
    box->addLayout(bar);
    box->addWidget(m_stack);
    m_content_widget->setLayout(box);

    if (parent)
        connect(this, SIGNAL(tell_window_minimum_size(QSize)), parent, SLOT(reset_size_minimum(QSize)));

    // A saved connection that no longer exists (deleted, or lost with a damaged configuration) gives way
    // to the first one, so that the view is never bound to nothing.
    const bool known =
        std::any_of(m_connections.cbegin(), m_connections.cend(), [this](zv_connect* connection) {
            return connection->m_connection.get_string(QStringLiteral("connection_id")) == last_connection;
        });
    if (!known && !m_connections.isEmpty())
        last_connection = m_connections.first()->m_connection.get_string(QStringLiteral("connection_id"));
    update_connections_menu();
    connection_menu_change(last_connection);

    m_progress_window = new zv_progress_window(this);
}

zv_dock::~zv_dock()
{
    // The message box has no parent: it is a window of its own and goes with its view.
    delete m_message;
}

QString zv_dock::spec(const char* key) const
{
    return m_spec_index.get_string(m_specification, QString::fromLatin1(key));
}

QWidget* zv_dock::made_page(const QString& object_name) const
{
    const QPointer<QWidget>* pages[] = {&m_home,     &m_content,  &m_users, &m_user_groups, &m_accounts,
                                        &m_analysis, &m_database, &m_logs,  &m_help};
    for (const QPointer<QWidget>* candidate : pages) {
        if (*candidate && (*candidate)->objectName() == object_name)
            return *candidate;
    }
    return nullptr;
}

bool zv_dock::has_page(const QString& object_name) const
{
    return std::any_of(m_page_list.cbegin(), m_page_list.cend(),
                       [&object_name](const s_view_pair& pair) { return pair.page == object_name; });
}

QWidget* zv_dock::page(const QString& object_name)
{
    if (QWidget* made = made_page(object_name))
        return made;
    return has_page(object_name) ? build_page(object_name) : nullptr;
}

QWidget* zv_dock::build_page(const QString& object_name)
{
    QPointer<QWidget>* targets[] = {&m_home,     &m_content,  &m_users, &m_user_groups, &m_accounts,
                                    &m_analysis, &m_database, &m_logs,  &m_help};
    int index = 0;
    while (index < 9 && QLatin1String(page_table[index].object_name) != object_name)
        ++index;
    if (index == 9 || !m_stack)
        return nullptr;
    const QString extras = QStringLiteral("<application_title>") + spec("application_title") +
                           QStringLiteral("</application_title><shading_opacity>") + spec("shading_opacity") +
                           QStringLiteral("</shading_opacity>") + spec("unsent_file_spec");
    const QString text = spec(page_table[index].spec_key);
    QString form = text + extras;
    if (object_name == QLatin1String("page_content"))
        form = text + spec("analysis_spec") + extras + QStringLiteral("<local_preview_port>") +
               spec("local_preview_port") + QStringLiteral("</local_preview_port>") +
               editor_texts(m_specification);
    QWidget* made = zv_pages::make(object_name, this, form, m_display_levels);
    if (!made)
        return nullptr;
    *targets[index] = made;

    connect(made, SIGNAL(msg_display(QString)), this, SLOT(display_message(QString)));
    if (made == m_home) {
        connect(m_home, SIGNAL(view_change_button(QString)), this, SLOT(combo_change(QString)));
        connect(m_home, SIGNAL(user_link(QString)), this, SLOT(user_link(QString)));
    }
    // A group's members open on the users page, as the home page's names do.
    if (made == m_user_groups)
        connect(m_user_groups, SIGNAL(user_link(QString)), this, SLOT(user_link(QString)));
    if (made == m_content) {
        connect(m_content, SIGNAL(show_progress(int, QString)), this,
                SLOT(show_progress_window(int, QString)));
        connect(m_content, SIGNAL(move_progress(int)), this, SLOT(move_progress_window(int)));
    }
    if (m_home && m_users && (made == m_home || made == m_users)) {
        connect(m_home, SIGNAL(live_user_info(QString, QString)), m_users,
                SLOT(live_user_info_slot(QString, QString)));
        connect(m_users, SIGNAL(get_live_user_info(QString)), m_home, SLOT(get_live_user_info_slot(QString)));
    }
    m_stack->addWidget(made);

    // A page made after the view was bound joins the binding, and its log-on step runs now when the
    // connection offers it: it reads the local tables, which already hold every change pushed before.
    if (m_connection_index >= 0 && m_connection_index < m_connections.size()) {
        zv_connect* connection = m_connections.at(m_connection_index);
        wire_page(made, connection, true);
        zv_pages::bind(made, connection);
        if (m_view_combo && m_view_combo->findData(object_name) >= 0)
            log_on_page(object_name, connection);
    }
    return made;
}

void zv_dock::update_connections(zv_connect* connection)
{
    if (connection)
        m_connections.append(connection);
    update_connections_menu();
}

void zv_dock::update_connections_menu()
{
    disconnect(m_connection_combo, SIGNAL(currentIndexChanged(QString)), this,
               SLOT(connection_menu_change(QString)));
    m_connection_combo->clear();
    m_connection_index = -1;
    for (int i = 0; i < m_connections.size(); ++i) {
        const zv_string& record = m_connections.at(i)->m_connection;
        m_connection_combo->addItem(record.get_string(QStringLiteral("connection_name")));
        if (record.get_string(QStringLiteral("connection_id")) == last_connection) {
            m_connection_index = static_cast<qint16>(i);
            m_message->setWindowTitle(spec("application_title") + QStringLiteral(": ") +
                                      record.get_string(QStringLiteral("connection_name")));
        }
    }
    m_connection_combo->setCurrentIndex(m_connection_index);
    connect(m_connection_combo, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(connection_menu_change(QString)));
    emit tell_window_minimum_size(minimumSize());
}

void zv_dock::combo_change(QString new_view)
{
    for (int i = 0; i < m_view_combo->count(); ++i) {
        const QVariant data = m_view_combo->itemData(i);
        if (!data.isValid())
            return;
        if (data.toString() == new_view) {
            m_view_combo->setCurrentIndex(i);
            return;
        }
    }
}

void zv_dock::view_change(int index)
{
    const QVariant data = m_view_combo->itemData(index);
    if (!data.isValid())
        return;
    const QString name = data.toString();
    QWidget* shown = m_stack->currentWidget();
    if (shown && shown->objectName() == name)
        return;
    check_for_save(true);
    if (QWidget* target = page(name))
        m_stack->setCurrentWidget(target);
    zv_pages::sparkle(page(name));
}

bool zv_dock::check_for_save(bool ask)
{
    if (!m_stack)
        return false;
    QWidget* shown = m_stack->currentWidget();
    if (!shown)
        return false;
    if (shown == m_content || shown == m_users || shown == m_user_groups || shown == m_accounts ||
        shown == m_database)
        return zv_pages::check_for_save(shown, ask);
    return false;
}

bool zv_dock::check_all_for_save(bool ask)
{
    return save_pages(ask, &zv_pages::check_for_save);
}

bool zv_dock::save_all(bool ask)
{
    return save_pages(ask, &zv_pages::user_save);
}

bool zv_dock::save_pages(bool ask, bool (*save)(QWidget*, bool))
{
    QWidget* shown = m_stack ? m_stack->currentWidget() : nullptr;
    const QList<QWidget*> pages = {m_content.data(), m_users.data(), m_user_groups.data(), m_accounts.data(),
                                   m_database.data()};
    bool sending = false;
    if (shown && pages.contains(shown))
        sending = save(shown, ask);
    for (QWidget* page : pages)
        if (page && page != shown)
            sending = save(page, ask) || sending;
    return sending;
}

bool zv_dock::may_drop_create_rows(const char* question_key)
{
    QStringList pages;
    for (QWidget* target : {m_users.data(), m_user_groups.data(), m_accounts.data()}) {
        const int rows = target ? zv_pages::unsent_create_rows(target) : 0;
        if (rows <= 0)
            continue;
        const int item = m_view_combo ? m_view_combo->findData(target->objectName()) : -1;
        const QString name = item >= 0 ? m_view_combo->itemText(item) : target->objectName();
        pages << QStringLiteral("%1 (%2)").arg(name).arg(rows);
    }
    if (pages.isEmpty())
        return true;
    return zv_modal::question(
               this, spec("application_title"),
               spec(question_key).replace(QStringLiteral("%pages"), pages.join(QStringLiteral(", "))),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void zv_dock::closeEvent(QCloseEvent* event)
{
    if (!m_close_waiting && !may_drop_create_rows("create_rows_close_question")) {
        event->ignore();
        return;
    }
    const bool sending = m_close_waiting ? check_all_for_save(true) : save_all(true);
    if (sending) {
        m_close_waiting = true;
        event->ignore();
        QTimer::singleShot(500, this, &QWidget::close);
        return;
    }
    m_close_waiting = false;
    event->accept();
    emit zv_dock_closed(this);
}

void zv_dock::show_help(QString topic)
{
    if (!page(QStringLiteral("page_help")))
        return;
    if (topic == QLatin1String("context")) {
        QWidget* shown = m_stack->currentWidget();
        zv_pages::show_help(m_help, shown ? shown->objectName() : QString());
    } else {
        zv_pages::show_help(m_help, topic);
    }
    combo_change(QStringLiteral("page_help"));
}

void zv_dock::user_link(QString link)
{
    if (link.startsWith(QLatin1String("user:"))) {
        combo_change(QStringLiteral("page_users"));
        if (m_users)
            zv_pages::view_button(m_users, link.mid(link.indexOf(QLatin1Char(':')) + 1));
    } else if (link.startsWith(QLatin1String("org:"))) {
        combo_change(QStringLiteral("page_accounts"));
        if (m_accounts)
            zv_pages::view_button(m_accounts, link.mid(link.indexOf(QLatin1Char(':')) + 1));
    }
}

void zv_dock::clear_pages()
{
    // Slices of a push that have not reached the pages yet belong to what is cleared.
    if (m_feed)
        m_feed->clear();
    for (QWidget* target : {m_home.data(), m_content.data(), m_users.data(), m_user_groups.data(),
                            m_accounts.data(), m_analysis.data(), m_logs.data()}) {
        if (target)
            zv_pages::clear(target);
    }
}

void zv_dock::show_summary()
{
    if (m_stack && m_stack->count() > 0)
        m_stack->setCurrentIndex(0);
}

QString zv_dock::get_display_levels()
{
    // Each page's own part, in this order; a page not made yet gives back the part it was given.
    static const char* const parts[][2] = {{"page_help", "help_splitter"},
                                           {"page_content", "content_dl"},
                                           {"page_user_groups", "user_groups_dl"},
                                           {"page_users", "users_dl"},
                                           {"page_accounts", "account_dl"}};
    const zv_string given(m_display_levels);
    QString levels;
    for (const auto& part : parts) {
        const QString name = QString::fromLatin1(part[0]);
        if (QWidget* target = made_page(name)) {
            levels += zv_pages::display_level(target);
            continue;
        }
        const QString tag = QString::fromLatin1(part[1]);
        if (!has_page(name) || !m_display_levels.contains(QLatin1Char('<') + tag + QLatin1Char('>')))
            continue;
        levels += QLatin1Char('<') + tag + QLatin1Char('>') + given.get_string(tag) + QStringLiteral("</") +
                  tag + QLatin1Char('>');
        if (name != QLatin1String("page_help"))
            levels += QLatin1Char('\n');
    }
    return levels;
}

void zv_dock::display_message(QString msg)
{
    if (m_message)
        m_message->display(msg);
}

void zv_dock::show_progress_window(int range, QString title)
{
    if (m_progress_window)
        m_progress_window->set_range_and_title(range, title);
}

void zv_dock::move_progress_window(int position)
{
    if (m_progress_window && m_progress_window->m_bar)
        m_progress_window->set_position(position);
}
