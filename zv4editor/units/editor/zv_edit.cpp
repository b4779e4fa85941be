#include "zv_edit.h"

#include "zv_draft_delegate.h"
#include "zv_graphics_text_item.h"
#include "zv_input_kit.h"
#include "zv_save_queue.h"
#include "zv_screen_tree.h"
#include "zv_sparkle.h"
#include "zv_splitter.h"
#include "zv_tree_item.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A number of the saved settings text; a missing tag or one that is not a number gives the default.
int setting_number(const zv_string& settings, const QString& key, int default_value)
{
    bool ok = false;
    const int value = settings.get_string(key).trimmed().toInt(&ok, 10);
    return ok ? value : default_value;
}

} // namespace

zv_edit::zv_edit(QWidget* parent, QString texts, QString settings) : QWidget(parent)
{
    m_encrypt.initialize();
    setObjectName(QStringLiteral("edit_class"));
    m_unsent = new zv_save_queue(QStringLiteral("editor"), QStringLiteral("editor_c_edit_change"),
                                 QStringLiteral("c_edit"), this);
    m_unsent_screens = new zv_save_queue(QStringLiteral("editor_screens"),
                                         QStringLiteral("editor_c_edit_create_screen"), QString(), this);
    // The typing journal and the new screens' file share a folder: the window says once that the edits
    // are not kept on disk, and once that they are again.
    for (zv_save_queue* queue : {m_unsent, m_unsent_screens}) {
        zv_save_queue* other = queue == m_unsent ? m_unsent_screens : m_unsent;
        queue->set_record_name([this](const QString& zvid) { return screen_name(zvid); });
        connect(queue, &zv_save_queue::file_failed_signal, this, [this, other](QString folder, int error) {
            if (other->file_kept())
                emit msg_display(zv_saving::not_kept_text(m_texts, folder, error));
        });
        connect(queue, &zv_save_queue::file_not_owned_signal, this,
                [this](QString path, QString owner, int error, QString own) {
                    emit msg_display(zv_saving::not_owned_text(m_texts, path, owner, error, own));
                });
        connect(queue, &zv_save_queue::file_kept_again_signal, this, [this, other] {
            if (other->file_kept())
                emit msg_display(m_texts.get_string(QStringLiteral("unsent_kept_again_notice")));
        });
    }
    m_cid_hash_save.setSingleShot(true);
    m_cid_hash_save.setInterval(cid_hash_save_ms);
    connect(&m_cid_hash_save, &QTimer::timeout, this, &zv_edit::save_cid_hash);
    m_cell_draft_journal.setSingleShot(true);
    m_cell_draft_journal.setInterval(zv_graphics_text_item::typing_pause_ms);
    connect(&m_cell_draft_journal, &QTimer::timeout, this, &zv_edit::journal_cell_draft);
    m_save_timer.setSingleShot(true);
    m_save_timer.setInterval(save_time_out_ms);
    connect(&m_save_timer, &QTimer::timeout, this, &zv_edit::save_timed_out);
    m_import_wait.setSingleShot(true);
    m_import_wait.setInterval(added_screen_time_out_ms);
    connect(&m_import_wait, &QTimer::timeout, this, [this] { end_waiting(true); });

    m_publish = new zv_publish(this, this);

    clear(true);
    m_texts = zv_string(texts);
    const zv_string saved(settings);
    apply_start_settings(saved);
    m_version_read_only = true;
    load_icons();
    build_widgets(saved);
}

zv_edit::~zv_edit()
{
    if (m_sparkle)
        m_sparkle->stop();
    send_added_screens(-1);
    if (m_cid_hash_save.isActive())
        save_cid_hash();
    // The screens hand their items back to the scenes as they go: they go before the views, which the
    // base would delete first, as older children.
    // Screens cleaned up and not yet deleted are among them.
    const QList<zv_screen*> screens = findChildren<zv_screen*>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(screens);
    // A large open's next-version row not yet in the tree, with its rows.
    delete m_fill.next_row;
    // The report window has no parent of its own; it goes with its editor.
    delete m_report_text.data();
}

void zv_edit::apply_start_settings(const zv_string& settings)
{
    m_last_screen_editing_tab = setting_number(settings, QStringLiteral("last_screen_editing_tab"), 2);
    if (m_last_screen_editing_tab != 2 && m_last_screen_editing_tab != 3)
        m_last_screen_editing_tab = 2;
    // An empty folder names the working folder, which exists.
    QString import_dir = settings.get_string(QStringLiteral("last_import_dir"));
    if (!import_dir.isEmpty() && !QDir(import_dir).exists())
        import_dir = zv_string().find_folder(folder_desktop);
    m_texts.set(QStringLiteral("last_import_dir"), import_dir);
    for (const char* key :
         {"show_advanced_controls", "show_text_links", "show_feedbacks", "hide_object_controls"})
        m_texts.set(QString::fromLatin1(key), setting_number(settings, QString::fromLatin1(key), 0));
    m_texts.set(QStringLiteral("auto_save"), setting_number(settings, QStringLiteral("auto_save"), 1));
    m_texts.set(QStringLiteral("browser_list"), settings.get_string(QStringLiteral("browser_list")));
}

void zv_edit::load_icons()
{
    const QString folder = QStringLiteral("../Resources/resources/");
    const auto icon = [&folder](const char* name) {
        return QIcon(folder + QString::fromLatin1(name) + QStringLiteral(".png"));
    };
    m_icon_settings = icon("icon_settings");
    m_icon_previous_version = icon("icon_previous_version");
    m_icon_screen_edit_prep = icon("icon_screen_edit_prep");
    m_icon_screen_edit_prep_flagged = icon("icon_screen_edit_prep_flagged");
    m_icon_screen_edit_first = icon("icon_screen_edit_first");
    m_icon_screen_edit_first_flagged = icon("icon_screen_edit_first_flagged");
    m_icon_screen_edit = icon("icon_screen_edit");
    m_icon_screen_edit_flagged = icon("icon_screen_edit_flagged");
    m_icon_screen_edit_last = icon("icon_screen_edit_last");
    m_icon_screen_edit_last_flagged = icon("icon_screen_edit_last_flagged");
}

namespace {

// The screen being laid out keeps no Tab of its own: Tab goes on to the editor's next control instead
// of going round the controls on the screen (an item's buttons, an answer's mark boxes) for ever.
class s_layout_scene : public QGraphicsScene
{
public:
    using QGraphicsScene::QGraphicsScene;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                             !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            // A text typed in place takes Tab itself, to the next text of the screen.
            const auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(focusItem());
            if (tab && !(proxy && qobject_cast<QTextEdit*>(proxy->widget()))) {
                event->ignore();
                return true;
            }
        }
        return QGraphicsScene::event(event);
    }
};

} // namespace

void zv_edit::build_widgets(const zv_string& settings)
{
    auto* layout = new QVBoxLayout(this);
    m_screen_splitter = new zv_splitter(this);
    m_screen_splitter->setOrientation(Qt::Horizontal);
    layout->addWidget(m_screen_splitter);

    // The left panel: tree, categories and the paste box or results, then the publish and save buttons.
    auto* left_panel = new QWidget(m_screen_splitter);
    auto* left_layout = new QVBoxLayout(left_panel);
    m_left_splitter = new zv_splitter(left_panel);
    m_left_splitter->setOrientation(Qt::Vertical);
    left_layout->addWidget(m_left_splitter);
    auto* button_row = new QHBoxLayout;
    m_publish_button = new QPushButton(m_texts.get_string(QStringLiteral("publish.label")), left_panel);
    m_publish_button->setToolTip(m_texts.get_string(QStringLiteral("publish.tooltip")));
    m_save_button =
        new QPushButton(m_texts.get_string(QStringLiteral("individual_save_button_label")), left_panel);
    for (QPushButton* button : {m_publish_button.data(), m_save_button.data()}) {
        button->setAttribute(Qt::WA_MacNormalSize);
        zv_input_kit::keyboard_button(button);
        button_row->addWidget(button);
    }
    left_layout->addLayout(button_row);
    create_publish_menu();

    m_tree = new zv_screen_tree(this);
    m_tree->set_heading(m_texts.get_string(QStringLiteral("scns_versions_and_screens.column_label")));
    // No name is cut: the column is as wide as its widest row or heading, and the tree scrolls sideways.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Its heading and two rows at the least, so that the results below it can be read whole.
    m_tree->setMinimumHeight(80);
    connect(m_tree, &zv_screen_tree::heading_needs_room, this, &zv_edit::make_room_for_tree);
    m_left_splitter->addWidget(m_tree);

    m_categories_box = new QGroupBox(m_texts.get_string(QStringLiteral("scns_categories.box_name")), this);
    m_categories_box->setToolTip(m_texts.get_string(QStringLiteral("scns_categories.tooltip")));
    auto* box_layout = new QVBoxLayout(m_categories_box);
    m_categories_scroll = new QScrollArea(m_categories_box);
    m_categories_scroll->setFrameShape(QFrame::NoFrame);
    m_categories_scroll->setBackgroundRole(QPalette::Base);
    m_categories_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_categories_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categories_scroll->setWidgetResizable(true);
    auto* ticks = new QWidget(m_categories_scroll);
    auto* ticks_layout = new QVBoxLayout(ticks);
    ticks_layout->setSpacing(20);
    m_categories_scroll->setWidget(ticks);
    box_layout->addWidget(m_categories_scroll);
    m_categories_box->hide();
    m_left_splitter->addWidget(m_categories_box);

    m_left_stack = new QStackedWidget(this);
    QString paste_text = settings.get_string(QStringLiteral("paste_box_text"));
    if (paste_text.isEmpty())
        paste_text = m_texts.get_string(QStringLiteral("pasteboard_start_text"));
    m_paste_box = new zv_paste_box(this, paste_text);
    m_results_text = new QTextEdit(this);
    m_results_text->setFrameShape(QFrame::Box);
    m_results_text->setReadOnly(true);
    m_left_stack->addWidget(m_paste_box);
    m_left_stack->addWidget(m_results_text);
    m_left_stack->hide();
    m_left_splitter->addWidget(m_left_stack);
    m_left_splitter->setSizes({setting_number(settings, QStringLiteral("left_splitter_size_0"), 250),
                               setting_number(settings, QStringLiteral("left_splitter_size_1"), 100),
                               setting_number(settings, QStringLiteral("left_splitter_size_2"), 100)});

    m_tabs = new QTabWidget(m_screen_splitter);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setMinimumWidth(350);
    m_screen_splitter->addWidget(left_panel);
    m_screen_splitter->addWidget(m_tabs);
    m_screen_splitter->setStretchFactor(0, 0);
    m_screen_splitter->setStretchFactor(1, 10);
    m_screen_splitter->setChildrenCollapsible(false);
    m_screen_splitter->setSizes({setting_number(settings, QStringLiteral("screen_splitter_size"), 150)});

    // Settings tab: the rules part over the categories part.
    m_settings_splitter = new zv_splitter(this);
    m_settings_splitter->setOrientation(Qt::Vertical);
    m_settings_splitter->setChildrenCollapsible(false);
    auto* rules_part = new QWidget(m_settings_splitter);
    auto* rules_layout = new QVBoxLayout(rules_part);
    zv_widget rules_label;
    rules_label.initialize(rules_part, zvw_label, m_texts.get_string(QStringLiteral("rrule_label")));
    if (QWidget* control = rules_label.control())
        rules_layout->addWidget(control);
    const QStringList rule_headers =
        m_texts.get_string(QStringLiteral("rrule_headers")).split(QLatin1Char(','));
    m_rules_table = new zv_table_widget(100, rule_headers.size(), rules_part, rule_headers, tt_results_rules,
                                        m_texts.get_string(QStringLiteral("results_rules_table_widths")));
    m_rules_header_state = m_rules_table->verticalHeader()->saveState();
    auto* notes = new zv_draft_delegate(m_rules_table);
    m_rules_table->setItemDelegate(notes);
    for (zv_draft_delegate* drafts : {notes, m_tree->draft_delegate()}) {
        connect(drafts, &zv_draft_delegate::draft_typed_signal, this, &zv_edit::cell_draft_typed);
        connect(drafts, &zv_draft_delegate::draft_closed_signal, this, &zv_edit::cell_draft_closed);
    }
    rules_layout->addWidget(m_rules_table);
    auto* categories_part = new QWidget(m_settings_splitter);
    auto* categories_layout = new QVBoxLayout(categories_part);
    auto* categories_grid = new QGridLayout;
    const QStringList category_headers =
        m_texts.get_string(QStringLiteral("category_headers")).split(QLatin1Char(','));
    m_categories_table =
        new zv_table_widget(100, category_headers.size(), categories_part, category_headers, tt_categories,
                            m_texts.get_string(QStringLiteral("categories_table_widths")));
    m_categories_header_state = m_categories_table->verticalHeader()->saveState();
    build_option_controls(categories_grid);
    categories_grid->addWidget(m_categories_table, 1, 0, 1, 3);
    categories_grid->setColumnStretch(0, 2);
    categories_grid->setColumnStretch(2, 2);
    categories_layout->addLayout(categories_grid);
    m_settings_splitter->addWidget(rules_part);
    m_settings_splitter->addWidget(categories_part);
    m_settings_splitter->setSizes(
        {setting_number(settings, QStringLiteral("settings_splitter_size_0"), 150),
         setting_number(settings, QStringLiteral("settings_splitter_size_1"), 250)});

    m_advanced_tab = new QWidget(this);
    build_advanced_tab();

    m_layout_tab = new QWidget(this);
    auto* layout_layout = new QVBoxLayout(m_layout_tab);
    layout_layout->setSpacing(0);
    m_layout_toolbar = new QFrame(m_layout_tab);
    m_layout_view = new QGraphicsView(m_layout_tab);
    m_layout_view->setFrameShape(QFrame::NoFrame);
    m_layout_view->setAlignment(Qt::AlignTop);
    m_layout_scene = new s_layout_scene(m_layout_view);
    // A screen switch adds and removes thousands of items, which animate as they come: unindexed
    // scenes take each in constant time (finding items at a point, rare, walks them all).
    m_layout_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_layout_scene->setSceneRect(0, 0, 100, 100);
    m_layout_view->setScene(m_layout_scene);
    layout_layout->addWidget(m_layout_toolbar);
    layout_layout->addWidget(m_layout_view);

    m_preview_tab = new QWidget(this);
    auto* preview_layout = new QVBoxLayout(m_preview_tab);
    preview_layout->setSpacing(0);
    m_preview_toolbar = new QFrame(m_preview_tab);
    m_preview_view = new QGraphicsView(m_preview_tab);
    m_preview_view->setFrameShape(QFrame::NoFrame);
    m_preview_scene = new QGraphicsScene(m_preview_view);
    m_preview_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_preview_scene->setSceneRect(0, 0, 100, 100);
    m_preview_view->setScene(m_preview_scene);
    preview_layout->addWidget(m_preview_toolbar);
    preview_layout->addWidget(m_preview_view);

    // The advanced options stand in a scrolled area: their height must not hold the window taller than
    // a laptop's screen.
    auto* advanced_page = new QScrollArea(this);
    advanced_page->setFrameShape(QFrame::NoFrame);
    advanced_page->setWidgetResizable(true);
    advanced_page->setWidget(m_advanced_tab);
    const QWidget* pages[] = {m_settings_splitter, advanced_page, m_layout_tab, m_preview_tab};
    const char* labels[] = {"scns_tabs.setting_tab_label", "scns_tabs.advanced_tab_label",
                            "scns_tabs.layout_tab_label", "scns_tabs.preview_tab_label"};
    for (int i = 0; i < 4; ++i) {
        auto* page = const_cast<QWidget*>(pages[i]);
        page->setObjectName(QStringLiteral("tab_") + QString::number(i));
        m_tabs->addTab(page, m_texts.get_string(QString::fromLatin1(labels[i])));
    }
    m_tabs->setTabEnabled(2, false);
    m_tabs->setTabEnabled(3, false);

    if (parent())
        connect(m_save_button, SIGNAL(clicked()), parent(), SLOT(save_button_slot()));
    connect(m_left_splitter, SIGNAL(splitterMoved(int, int)), this, SLOT(left_splitter_move(int, int)));
    connect(m_tabs, SIGNAL(currentChanged(int)), this, SLOT(screens_tab_changed(int)));
    connect(m_rules_table, SIGNAL(cellClicked(int, int)), this, SLOT(results_cell_clicked(int, int)));
    connect(m_rules_table->verticalHeader(), SIGNAL(sectionMoved(int, int, int)), this,
            SLOT(rule_row_moved(int, int, int)));
    connect(m_categories_table, SIGNAL(cellClicked(int, int)), this, SLOT(categories_cell_clicked(int, int)));
    connect(m_categories_table->verticalHeader(), SIGNAL(sectionMoved(int, int, int)), this,
            SLOT(category_row_moved(int, int, int)));
    connect(m_custom_results_template, SIGNAL(textChanged()), this, SLOT(custom_results_template_slot()));
    connect(m_settings_splitter, SIGNAL(splitterMoved(int, int)), this,
            SLOT(setting_splitter_move(int, int)));
}
