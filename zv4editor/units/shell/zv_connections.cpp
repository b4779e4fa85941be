#include "zv_connections.h"

#include "zv_connect.h"
#include "zv_input_kit.h"
#include "zv_password_store.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One labelled row of a page's grid.
void add_row(QGridLayout* grid, int row, const QString& label, QWidget* control)
{
    auto* caption = new QLabel(label);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(caption, row, 0);
    grid->addWidget(control, row, 1);
}

QSpinBox* port_box(const char* name)
{
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setMaximum(65535);
    box->setMinimum(1);
    zv_input_kit::locale_numbers(box);
    return box;
}

QPushButton* button(const QString& label)
{
    auto* made = new QPushButton(label);
    zv_input_kit::keyboard_button(made);
    return made;
}

} // namespace

QString zv_connections::text(const char* key) const
{
    return m_specification.get_string(QString::fromLatin1(key));
}

zv_connections::zv_connections(QWidget* parent, QList<zv_connect*> connections, QString data_folder,
                               QString specification)
    : QDialog(parent)
{
    m_specification.m_text = specification;
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    resize(500, 370);
    setMinimumSize(500, 350);
    setMaximumSize(500, 450);
    setWindowTitle(text("dialog_window_title"));
    m_current_connection = -1;
    m_data_folder = data_folder;

    if (parent)
        connect(this, SIGNAL(new_connection_object(zv_connect*)), parent,
                SLOT(new_connection_to_add(zv_connect*)));

    auto* box = new QVBoxLayout(this);
    m_connection_list = new QListWidget(this);
    m_connections = connections;
    for (zv_connect* connection : qAsConst(m_connections))
        m_connection_list->addItem(connection->m_connection.get_string(QStringLiteral("connection_name")));
    connect(m_connection_list, &QListWidget::currentRowChanged, this, &zv_connections::display_connection);
    box->addWidget(m_connection_list);

    const auto line = [this](const char* name, const char* tooltip) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setToolTip(text(tooltip));
        return edit;
    };

    // Connection page.
    auto* connection_page = new QWidget;
    auto* connection_grid = new QGridLayout(connection_page);
    QLineEdit* name = line("connection_name", "dialog_connection_name_tooltip");
    connect(name, &QLineEdit::textEdited, this, &zv_connections::connection_name_change);
    connect(name, &QLineEdit::returnPressed, this, &zv_connections::move_focus);
    add_row(connection_grid, 0, text("dialog_connection_name_label"), name);
    QLineEdit* address = line("address", "dialog_connection_address_tooltip");
    connect(address, &QLineEdit::textEdited, this, &zv_connections::address_change);
    connect(address, &QLineEdit::returnPressed, this, &zv_connections::move_focus);
    add_row(connection_grid, 1, text("dialog_connection_address_label"), address);
    QLineEdit* username = line("username", "dialog_connection_username_tooltip");
    connect(username, &QLineEdit::textEdited, this, &zv_connections::username_change);
    connect(username, &QLineEdit::returnPressed, this, &zv_connections::move_focus);
    add_row(connection_grid, 2, text("dialog_connection_username_label"), username);
    QLineEdit* password = line("password", "dialog_connection_password_tooltip");
    password->setEchoMode(QLineEdit::Password);
    connect(password, &QLineEdit::textEdited, this, &zv_connections::password_change);
    connect(password, &QLineEdit::returnPressed, this, &zv_connections::move_focus);
    add_row(connection_grid, 3, text("dialog_connection_password_label"), password);
    // The log-on dialog stays on top of the window, so the warning that no keyring answered is given
    // here, where it is seen while the password is typed.
    auto* no_keyring = new QLabel(text("no_keyring_warning"));
    no_keyring->setObjectName(QStringLiteral("no_keyring_label"));
    no_keyring->setTextFormat(Qt::PlainText);
    no_keyring->setWordWrap(true);
    no_keyring->setVisible(!zv_password_store::available());
    connection_grid->addWidget(no_keyring, 5, 0, 1, 2);
    QPushButton* connect_button = button(text("dialog_connect_button_label"));
    connect_button->setObjectName(QStringLiteral("connect_button"));
    connect(connect_button, &QPushButton::clicked, this, &zv_connections::connect_clicked);
    connection_grid->addWidget(connect_button, 4, 1);

    // Details page.
    auto* details_page = new QWidget;
    auto* details_grid = new QGridLayout(details_page);
    auto* sync = new QCheckBox(text("sync_edit_data_label"));
    sync->setObjectName(QStringLiteral("sync_content_edit_data"));
    sync->setToolTip(text("sync_edit_data_tooltip"));
    connect(sync, &QCheckBox::stateChanged, this, &zv_connections::sync_content_edit_data_change);
    details_grid->addWidget(sync, 0, 1, 1, 2);
    auto* images = new QCheckBox(text("check_published_images_label"));
    images->setObjectName(QStringLiteral("check_published_images"));
    images->setToolTip(text("check_published_images_tooltip"));
    connect(images, &QCheckBox::stateChanged, this, &zv_connections::check_published_images_change);
    details_grid->addWidget(images, 1, 1, 1, 2);
    m_update_check_box = new QCheckBox(text("do_not_check_for_updates"));
    m_update_check_box->setToolTip(text("do_not_check_for_updates_tooltip"));
    connect(m_update_check_box, &QCheckBox::stateChanged, this, &zv_connections::do_not_check_for_updates);
    details_grid->addWidget(m_update_check_box, 2, 1, 1, 2);
    m_update_check_box->setVisible(false);
    QPushButton* clear_cache = button(text("clear_cache.button_label"));
    clear_cache->setObjectName(QStringLiteral("clear_cache_button"));
    clear_cache->setToolTip(text("clear_cache.tooltip"));
    connect(clear_cache, &QPushButton::clicked, this, &zv_connections::clear_cache_clicked);
    details_grid->addWidget(clear_cache, 3, 1);
    details_grid->setColumnStretch(2, 1);
    details_grid->setRowStretch(4, 1);

    const auto combo = [this](const char* name, const char* tooltip,
                              std::initializer_list<const char*> items) {
        auto* made = new QComboBox;
        made->setObjectName(QString::fromLatin1(name));
        made->setToolTip(text(tooltip));
        for (const char* item : items)
            made->addItem(text(item));
        return made;
    };

    // General page.
    auto* general_page = new QWidget;
    auto* general_grid = new QGridLayout(general_page);
    QComboBox* remember = combo("remember_password", "dialog_security_tooltip",
                                {"dialog_remem_password_opt_1", "dialog_remem_password_opt_2"});
    connect(remember, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &zv_connections::remember_password_change);
    add_row(general_grid, 0, text("dialog_security_label"), remember);
    QComboBox* start_up =
        combo("auto_log_on", "dialog_start_up_tooltip", {"dialog_start_up_opt_1", "dialog_start_up_opt_2"});
    connect(start_up, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &zv_connections::auto_log_on_change);
    add_row(general_grid, 1, text("dialog_start_up_label"), start_up);
    QSpinBox* port = port_box("port");
    port->setToolTip(text("dialog_port_tooltip"));
    connect(port, QOverload<int>::of(&QSpinBox::valueChanged), this, &zv_connections::port_change);
    add_row(general_grid, 2, text("dialog_port_label"), port);
    auto* buttons = new QHBoxLayout;
    QPushButton* new_button = button(text("dialog_new_connection_label"));
    new_button->setToolTip(text("dialog_new_connection_tooltip"));
    connect(new_button, &QPushButton::clicked, this, &zv_connections::create_new_connection);
    buttons->addWidget(new_button);
    QPushButton* delete_button = button(text("dialog_delete_connection_label"));
    delete_button->setObjectName(QStringLiteral("delete_button"));
    delete_button->setToolTip(text("dialog_delete_connection_tooltip"));
    connect(delete_button, &QPushButton::clicked, this, &zv_connections::delete_clicked);
    buttons->addWidget(delete_button);
    general_grid->addLayout(buttons, 3, 1);
    general_grid->setRowStretch(4, 1);

    // Proxy page.
    auto* proxy_page = new QWidget;
    auto* proxy_grid = new QGridLayout(proxy_page);
    QComboBox* proxy_type =
        combo("proxy_type", "dialog_proxy_tooltip",
              {"dialog_proxy_opt_1", "dialog_proxy_opt_2", "dialog_proxy_opt_3", "dialog_proxy_opt_4"});
    connect(proxy_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &zv_connections::proxy_type_change);
    add_row(proxy_grid, 0, text("dialog_proxy_label"), proxy_type);
    QLineEdit* proxy_address = line("proxy_address", "dialog_proxy_address_tooltip");
    connect(proxy_address, &QLineEdit::textEdited, this, &zv_connections::proxy_address_change);
    add_row(proxy_grid, 1, text("dialog_proxy_address_label"), proxy_address);
    QSpinBox* proxy_port = port_box("proxy_port");
    proxy_port->setToolTip(text("dialog_proxy_port_tooltip"));
    connect(proxy_port, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &zv_connections::proxy_port_change);
    add_row(proxy_grid, 2, text("dialog_proxy_port_label"), proxy_port);
    QLineEdit* proxy_username = line("proxy_username", "dialog_proxy_username_tooltip");
    connect(proxy_username, &QLineEdit::textEdited, this, &zv_connections::proxy_username_change);
    add_row(proxy_grid, 3, text("dialog_proxy_username_label"), proxy_username);
    QLineEdit* proxy_password = line("proxy_password", "dialog_proxy_password_tooltip");
    proxy_password->setEchoMode(QLineEdit::Password);
    connect(proxy_password, &QLineEdit::textEdited, this, &zv_connections::proxy_password_change);
    add_row(proxy_grid, 4, text("dialog_proxy_password_label"), proxy_password);

    auto* inner = new QTabWidget;
    inner->addTab(general_page, text("dialog_tab_general_label"));
    inner->addTab(proxy_page, text("dialog_tab_proxy_label"));
    inner->setTabPosition(QTabWidget::East);
    inner->setTabShape(QTabWidget::Rounded);

    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(connection_page, text("dialog_tab_connection_label"));
    tabs->addTab(details_page, text("dialog_tab_details_label"));
    tabs->addTab(inner, text("dialog_tab_advanced_label"));
    box->addWidget(tabs);

    auto* closing = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close_button = closing->button(QDialogButtonBox::Close);
    close_button->setObjectName(QStringLiteral("close_button"));
    close_button->setText(text("dialog_close_button_label"));
    close_button->setAutoDefault(false);
    connect(closing, &QDialogButtonBox::rejected, this, &QWidget::hide);
    box->addWidget(closing);

    for (int i = 0; i < m_connections.size(); ++i) {
        connect(m_connections.at(i), &zv_connect::connection_changed, this,
                &zv_connections::update_connection_display);
        update_connection_display(m_connections.at(i)->m_state, static_cast<quint16>(i));
    }
    if (!m_connections.isEmpty()) {
        m_connection_list->setCurrentRow(m_connection_list->count() - 1);
        display_connection(m_connection_list->count() - 1);
    } else {
        create_new_connection(false);
    }
}

zv_connections::~zv_connections() = default;
