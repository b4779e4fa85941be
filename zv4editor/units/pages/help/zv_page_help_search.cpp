// The help search: the index of the help search file, the query, its results and their opening with
// the searched words marked.
#include "zv_page_help.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>

#include <algorithm>
#include <cmath>

namespace {

// What parts words: blanks and the marks a question ends with.
const QRegularExpression& non_word()
{
    static const QRegularExpression pattern(QStringLiteral("[^\\w]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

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

QStringList zv_page_help::query_stems(const QString& query) const
{
    QStringList stems;
    for (const QString& word : query.split(non_word(), Qt::SkipEmptyParts)) {
        const QString stem = zv_syntax_highlighter::word_stem(word);
        if (word.size() >= 3 && m_search_stems.contains(stem) && !stems.contains(stem))
            stems << stem;
    }
    return stems;
}

QSet<QString> zv_page_help::sections_holding(const QString& stem) const
{
    QSet<QString> found;
    for (int key : m_search_stems.value(stem))
        for (const QString& target : m_search_targets.at(key).split(QLatin1Char(';')))
            found.insert(target);
    return found;
}

QStringList zv_page_help::topic_stems(const QString& query) const
{
    QStringList stems;
    for (const QString& word : query.split(non_word(), Qt::SkipEmptyParts)) {
        const QString stem = zv_syntax_highlighter::word_stem(word);
        if (word.size() >= 3 && !m_stop_words.contains(word.toLower()) && !m_everyday_stems.contains(stem) &&
            !stems.contains(stem))
            stems << stem;
    }
    return stems;
}

bool zv_page_help::answers_query(const QString& query, const QString& target) const
{
    // A question about something the help never names ("an iPad", "chemical formulas") still finds
    // the sections that hold its common words ("exam", "type"); such a match is about the common
    // word, not the question. So where a word of the query's topic stands nowhere in the help, the
    // target answers only if it shares with the query a word that is not common.
    const QStringList stems = topic_stems(query);
    QStringList shared;
    bool unknown = false;
    for (const QString& stem : stems) {
        if (!m_search_stems.contains(stem))
            unknown = true;
        else if (sections_holding(stem).contains(target))
            shared << stem;
    }
    if (!unknown)
        return true;
    QSet<QString> sections;
    for (const QString& targets : m_search_targets)
        for (const QString& one : targets.split(QLatin1Char(';')))
            sections.insert(one);
    // A word is common where it stands in a tenth of the sections or more, and in more than a few.
    constexpr int common_share = 10;
    constexpr int few = 3;
    for (const QString& stem : qAsConst(shared)) {
        const int holding = sections_holding(stem).size();
        if (holding <= few || holding * common_share < sections.size())
            return true;
    }
    return false;
}

QStringList zv_page_help::search_results(const QString& query) const
{
    // Whole words meet by their stems ("screens" finds "screen", "marked" "marking"). A section scores
    // for each of the query's words it holds, by how rare the word is among the sections: "add",
    // "change" and "make" stand in many and weigh little, "timer" or "spreadsheet" in few and weigh
    // much. A word of the section's title counts twice, and a title that holds the whole query goes
    // before those that hold its words apart; then by title.
    const auto title_stems = [](const QString& target) {
        QSet<QString> stems;
        for (const QString& word :
             target.section(QLatin1Char(','), 0, 0).split(non_word(), Qt::SkipEmptyParts))
            stems.insert(zv_syntax_highlighter::word_stem(word));
        return stems;
    };
    // Each section's length, in the index's words: a word counts for less in a long section than in a
    // short one, which is about it.
    QHash<QString, int> lengths;
    for (const QString& targets : m_search_targets)
        for (const QString& target : targets.split(QLatin1Char(';')))
            ++lengths[target];
    double average = 0;
    for (int length : qAsConst(lengths))
        average += length;
    average = lengths.isEmpty() ? 1 : average / lengths.size();
    const auto length_factor = [&](const QString& target) {
        constexpr double saturation = 1.2;
        constexpr double length_share = 0.25;
        return (saturation + 1) /
               (1 + saturation * (1 - length_share + length_share * lengths.value(target) / average));
    };
    QMap<QString, double> hits;
    double whole = 0;
    for (const QString& stem : query_stems(query)) {
        const QSet<QString> found = sections_holding(stem);
        const double weight = std::log(1.0 + double(lengths.size()) / double(qMax(1, found.size())));
        whole += weight;
        for (const QString& target : qAsConst(found))
            hits[target] +=
                (title_stems(target).contains(stem) ? 2 * weight : weight) * length_factor(target);
    }
    for (auto hit = hits.begin(); hit != hits.end(); ++hit)
        if (normalised_query(hit.key().section(QLatin1Char(','), 0, 0)).contains(query))
            hit.value() += whole;
    QStringList results = hits.keys();
    std::stable_sort(results.begin(), results.end(),
                     [&hits](const QString& a, const QString& b) { return hits.value(a) > hits.value(b); });
    return results;
}

void zv_page_help::help_search()
{
    if (!m_search_edit || !m_search_list)
        return;
    const QString query = normalised_query(m_search_edit->text());
    m_search_words = query_stems(query);
    m_search_list->scrollToTop();
    m_search_list->clear();
    const QString typed = m_search_edit->text().trimmed();
    // A note row: shown as typed, as plain text; it opens nothing.
    const auto note = [this](const QString& text) {
        auto* item = new QListWidgetItem(text, m_search_list);
        item->setFlags(Qt::NoItemFlags);
    };
    const QStringList results = search_results(query);
    if (!typed.isEmpty() && (results.isEmpty() || !answers_query(query, results.first()))) {
        note(m_page_spec.get_string(QStringLiteral("search_nothing_found")) + QLatin1Char(' ') + typed);
        if (!results.isEmpty())
            note(m_page_spec.get_string(QStringLiteral("search_weak_match")));
    }
    for (const QString& result : results) {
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
