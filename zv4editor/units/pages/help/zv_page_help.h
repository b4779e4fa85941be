// The help page of a view: the installed help pages in a browser, beside a contents list and a word
// search over the help index. Owned by the view (stacked page 8).
#pragma once

#include "zv_splitter.h"
#include "zv_string.h"
#include "zv_syntax_highlighter.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

class zv_page_help : public zv_splitter
{
    Q_OBJECT

public:
    zv_page_help(QWidget* parent, QString page_specification, QString display_levels);

    void show_help(QString topic);
    void display_selected_page(QString name);
    QString find_splitter_position();

    // The help folder, relative to the program folder.
    static QString help_folder();
    // The contents file's rows as (title, topic) pairs, and the search file's lines as (key, targets).
    static QList<QPair<QString, QString>> load_contents(const QString& text);
    static QList<QPair<QString, QString>> load_search_index(const QString& text);
    // The query as a search compares it with the keys.
    static QString normalised_query(const QString& query);
    // The normalised query's words that the index holds, as stems, each once; stop words and words of
    // fewer than three letters are never indexed, so they neither find nor mark anything.
    QStringList query_stems(const QString& query) const;
    // The index's targets ("title,page#anchor") that a normalised query finds, best first.
    QStringList search_results(const QString& query) const;
    // Whether a found target answers the normalised query, or shares only a common word with it (see
    // the definition).
    bool answers_query(const QString& query, const QString& target) const;

    QPointer<QTextBrowser> m_help_browser;
    QPointer<QTreeWidget> m_contents_tree;
    QPointer<QTabWidget> m_help_tabs;
    QPointer<QLineEdit> m_search_edit;
    QPointer<QListWidget> m_search_list;
    zv_string m_page_spec;
    QStringList m_search_keys;
    QStringList m_search_words;
    QStringList m_search_targets;
    // Each key's stem, and the keys that share it.
    QHash<QString, QList<int>> m_search_stems;
    // Words that a query leaves out as the index does, and the stems of words that say what a
    // question does rather than what it is about ("work", "use").
    QSet<QString> m_stop_words;
    QSet<QString> m_everyday_stems;
    QPointer<zv_syntax_highlighter> m_highlighter;

signals:
    void msg_display(const QString);
    void call_to_connection_signal(const QString, const int);

public slots:
    void help_item_changed(QTreeWidgetItem* item, int column);
    void linked_item_clicked(const QUrl& link);
    void help_search();
    void search_item_selected(QListWidgetItem* item);

private:
    // The sections that hold a stem, and the query's words that say what it is about, as stems.
    QSet<QString> sections_holding(const QString& stem) const;
    QStringList topic_stems(const QString& query) const;
    void select_row(const QString& name);
    // Logs a page that is missing or not UTF-8; the browser still shows what it can.
    static void check_page(const QString& relative_path);
};
