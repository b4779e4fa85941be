/*
 * Builds the help view and keeps its browser and contents tree in step. The constructor reads the
 * contents and search files from the help folder, fills the tree and the index tables that the
 * search methods read, and then opens the start page. From there a page is reached by topic name,
 * by a click in the tree or by a link inside a page, and the first and last of these also move the
 * tree's selection to the matching row. A topic name is a page's file name without ".html", and
 * this is what tree rows are matched on.
 */
#include "zv_page_help.h"

#include "zv_tree_item.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Bounds the reading loop, so a contents text that keeps yielding items still ends, at 50000 rows.
constexpr int k_max_contents = 50000;

} // namespace

QString zv_page_help::help_folder()
{
    return QStringLiteral("../Resources/help/");
}

// Walks the text with a position that get_from_list carries from one call to the next. The first
// empty item ends the list, and an empty text gives no rows.
QList<QPair<QString, QString>> zv_page_help::load_contents(const QString& text)
{
    const zv_string contents(text);
    QList<QPair<QString, QString>> rows;
    long long position = 0;
    for (int count = 0; count < k_max_contents; ++count) {
        const zv_string item(contents.get_from_list(position, QStringLiteral("item")));
        if (item.is_empty())
            break;
        rows.append({item.get_string(QStringLiteral("name")), item.get_string(QStringLiteral("file"))});
    }
    return rows;
}

zv_page_help::zv_page_help(QWidget* parent, QString page_specification, QString display_levels)
    : zv_splitter(parent), m_page_spec(page_specification)
{
    setOrientation(Qt::Horizontal);
    setChildrenCollapsible(false);
    const zv_string levels(display_levels);

    // The order of the two addTab calls matters: show_help selects contents by index 0 and search
    // by index 1.
    m_help_tabs = new QTabWidget(this);
    m_help_tabs->setMinimumWidth(180);
    m_help_tabs->setMaximumWidth(320);
    addWidget(m_help_tabs);

    m_contents_tree = new QTreeWidget(this);
    m_contents_tree->setHeaderHidden(true);
    m_contents_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_contents_tree->setColumnCount(1);
    m_contents_tree->setFrameShape(QFrame::NoFrame);
    m_contents_tree->setIconSize(QSize(16, 25));
    m_help_tabs->addTab(m_contents_tree, m_page_spec.get_string(QStringLiteral("contents_label")));

    auto* search_tab = new QWidget(this);
    auto* search_layout = new QVBoxLayout(search_tab);
    auto* search_row = new QHBoxLayout;
    m_search_edit = new QLineEdit(search_tab);
    auto* search_button =
        new QPushButton(m_page_spec.get_string(QStringLiteral("search_button_label")), search_tab);
    search_row->addWidget(m_search_edit);
    search_row->addWidget(search_button);
    search_layout->addLayout(search_row);
    m_search_list = new QListWidget(search_tab);
    // A title wider than the narrow list goes on over more lines rather than being cut.
    m_search_list->setWordWrap(true);
    m_search_list->setTextElideMode(Qt::ElideNone);
    m_search_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_search_list->setResizeMode(QListView::Adjust);
    search_layout->addWidget(m_search_list);
    m_help_tabs->addTab(search_tab, m_page_spec.get_string(QStringLiteral("search_label")));
    connect(m_search_edit, &QLineEdit::returnPressed, this, &zv_page_help::help_search);
    connect(search_button, &QPushButton::clicked, this, &zv_page_help::help_search);
    connect(m_search_list, &QListWidget::itemClicked, this, &zv_page_help::search_item_selected);

    m_help_browser = new QTextBrowser(this);
    // Lets a bare name such as "zoom.html" be found in the help folder, which help_item_changed
    // and display_selected_page rely on.
    m_help_browser->setSearchPaths({help_folder()});
    m_help_browser->setOpenExternalLinks(true);
    // The browser loads a clicked help page itself, so linked_item_clicked has just the tree to
    // update.
    m_help_browser->setOpenLinks(true);
    addWidget(m_help_browser);
    connect(m_help_browser, &QTextBrowser::anchorClicked, this, &zv_page_help::linked_item_clicked);

    zv_string contents;
    contents.load_file(help_folder() + QStringLiteral("contents"));
    const QIcon icon(QStringLiteral("../Resources/resources/help_item.png"));
    for (const auto& row : load_contents(contents.m_text))
        m_contents_tree->addTopLevelItem(
            new zv_tree_item(icon, row.first, QString(), row.second, 0, tree_previous_version_screen));
    connect(m_contents_tree, &QTreeWidget::itemClicked, this, &zv_page_help::help_item_changed);

    // Kept in lower case because topic_stems looks a word up by its lower-case form; the everyday
    // words below are kept as stems because they are compared after stemming.
    for (const QString& word : m_page_spec.get_string(QStringLiteral("search_stop_words"))
                                   .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        m_stop_words.insert(word.toLower());
    for (const QString& word : m_page_spec.get_string(QStringLiteral("search_everyday_words"))
                                   .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        m_everyday_stems.insert(zv_syntax_highlighter::word_stem(word));
    zv_string search;
    search.load_file(help_folder() + QStringLiteral("search"));
    for (const auto& line : load_search_index(search.m_text)) {
        // The key's number is the size of m_search_keys before the key is added, so with four keys
        // loaded the next gets number 4. Keys and targets must grow together, since
        // sections_holding uses this number as an index into m_search_targets.
        m_search_stems[zv_syntax_highlighter::word_stem(line.first)].append(m_search_keys.size());
        m_search_keys << line.first;
        m_search_targets << line.second;
    }

    QList<int> sizes;
    // Reads back the pane widths that find_splitter_position wrote. A part that is not a number is
    // skipped, and with fewer than two left the browser, pane 1, gets the stretch instead.
    for (const QString& part : levels.get_clean_list(QStringLiteral("help_splitter"), QStringLiteral(","))) {
        bool ok = false;
        const int size = part.toInt(&ok);
        if (ok)
            sizes << size;
    }
    if (sizes.size() >= 2)
        setSizes(sizes);
    else
        setStretchFactor(1, 8);

    m_help_browser->setSource(QUrl(help_folder() + QStringLiteral("page_help.html")));
    // Goes through the topic route as well, so that the start page is checked and its row
    // selected; the tree has to be filled by now.
    display_selected_page(QStringLiteral("page_help"));
}

void zv_page_help::check_page(const QString& relative_path)
{
    // The file name ends at the anchor: "zoom.html#keys" is opened as "zoom.html".
    const QString path = relative_path.section(QLatin1Char('#'), 0, 0);
    QFile file(help_folder() + path);
    if (!file.open(QIODevice::ReadOnly)) {
        zv_string().log_event(sev_warning, QStringLiteral("help page is missing: ") + path, event_editor);
        return;
    }
    const QByteArray bytes = file.readAll();
    // The converter state is wanted for its count of invalid characters; the decoded text itself
    // is dropped.
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0)
        zv_string().log_event(sev_warning, QStringLiteral("help page is not UTF-8: ") + path, event_editor);
}

// Selects the first row whose id equals the name and leaves the selection alone when none does.
// Setting the current item does not emit itemClicked, so this does not come back through
// help_item_changed and load the page again.
void zv_page_help::select_row(const QString& name)
{
    if (!m_contents_tree)
        return;
    for (int row = 0; row < m_contents_tree->topLevelItemCount(); ++row) {
        // The static cast holds because the constructor puts nothing but zv_tree_item rows into
        // this tree.
        auto* item = static_cast<zv_tree_item*>(m_contents_tree->topLevelItem(row));
        if (item->m_id == name) {
            m_contents_tree->setCurrentItem(item);
            return;
        }
    }
}

// Takes a topic without extension or anchor, as ".html" is added to whatever is passed. A missing
// page is logged and still handed to the browser.
void zv_page_help::display_selected_page(QString name)
{
    if (!m_help_browser)
        return;
    QUrl url;
    url.setPath(name + QStringLiteral(".html"));
    check_page(name + QStringLiteral(".html"));
    m_help_browser->setSource(url);
    select_row(name);
}

void zv_page_help::show_help(QString topic)
{
    if (!m_help_tabs || m_help_tabs->count() < 2)
        return;
    // The topic "search" is reserved for the search tab, so a page of that name cannot be opened
    // through here.
    if (topic == QLatin1String("search")) {
        m_help_tabs->setCurrentIndex(1);
        return;
    }
    m_help_tabs->setCurrentIndex(0);
    display_selected_page(topic);
}

void zv_page_help::help_item_changed(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column)
    auto* row = dynamic_cast<zv_tree_item*>(item);
    // The cast gives null for a null item or one of another type, and the click is then ignored.
    if (!row || !m_help_browser)
        return;
    check_page(row->m_id + QStringLiteral(".html"));
    m_help_browser->setSource(QUrl(row->m_id + QStringLiteral(".html")));
}

// Cuts the topic out of the link: "../Resources/help/zoom.html#keys" becomes "zoom.html#keys" and
// then "zoom". A link without a dot after its last slash gives an empty name.
void zv_page_help::linked_item_clicked(const QUrl& link)
{
    QString name = link.toString();
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.indexOf(QLatin1Char('.'));
    name = dot < 0 ? QString() : name.left(dot);
    select_row(name);
}

// Two panes of 240 and 900 pixels give "240,900" inside the tag. The tag name and the comma must
// match what the constructor reads from its display levels.
QString zv_page_help::find_splitter_position()
{
    QStringList parts;
    for (int size : sizes())
        parts << QString::number(size);
    return QStringLiteral("<help_splitter>") + parts.join(QLatin1Char(',')) +
           QStringLiteral("</help_splitter>");
}
