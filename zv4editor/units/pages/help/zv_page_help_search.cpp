// The help search: the index of the help search file, the query, its results and their opening with
// the searched words marked.
#include "zv_page_help.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>

QList<QPair<QString, QString>> zv_page_help::load_search_index(const QString& text)
{
    QList<QPair<QString, QString>> lines;
    const QStringList all = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int n = 0; n < all.size(); ++n) {
        const QStringList fields = all.at(n).split(QLatin1Char('|'));
        if (fields.size() != 2) {
            zv_string().log_event(sev_warning,
                                  QStringLiteral("search entry wrong size: ") + QString::number(n) +
                                      QLatin1Char(' ') + fields.join(QLatin1Char(',')),
                                  event_editor);
            continue;
        }
        lines.append({fields.at(0), fields.at(1)});
    }
    return lines;
}

QString zv_page_help::normalised_query(const QString& query)
{
    QString text = query.toLower();
    for (QChar removed :
         {QLatin1Char(','), QLatin1Char('.'), QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('\''),
          QLatin1Char('"'), QLatin1Char('-'), QLatin1Char('('), QLatin1Char(')')})
        text.remove(removed);
    return text.simplified();
}

void zv_page_help::help_search()
{
    if (!m_search_edit || !m_search_list)
        return;
    const QString query = normalised_query(m_search_edit->text());
    m_search_words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList results;
    for (int i = 0; i < m_search_keys.size(); ++i) {
        if (query.contains(m_search_keys.at(i)))
            results << m_search_targets.at(i).split(QLatin1Char(';'));
    }
    results.removeDuplicates();
    std::sort(results.begin(), results.end());
    m_search_list->scrollToTop();
    m_search_list->clear();
    for (const QString& result : qAsConst(results)) {
        const QStringList parts = result.split(QLatin1Char(','));
        if (parts.size() != 2)
            continue;
        auto* item = new QListWidgetItem(parts.at(0), m_search_list);
        item->setData(Qt::UserRole, parts.at(1));
    }
}

void zv_page_help::search_item_selected(QListWidgetItem* item)
{
    if (!item || !m_help_browser)
        return;
    const QVariant file = item->data(Qt::UserRole);
    if (!file.isValid())
        return;
    check_page(file.toString());
    m_help_browser->setSource(QUrl(help_folder() + file.toString(), QUrl::TolerantMode));
    if (!m_highlighter)
        m_highlighter = new zv_syntax_highlighter(this);
    m_highlighter->m_words = m_search_words;
    m_highlighter->setDocument(m_help_browser->document());
}
