/*
 * Decides from records and text alone whether a write may go through, and changes nothing but the
 * lists its callers hand in. One half weighs user and account records: type, account, and the
 * flags under "edit_rs". The other half scans tagged text from left to right, each pass starting
 * where the last element ended. station_granted_rights_problem joins the two, reading a rights
 * record with station_rights_of and weighing its rights with station_right_problem. Functions that
 * return a problem give an empty string when nothing stands in the way. Only constant tables and
 * patterns outlive a call, so no order of calls is needed.
 */
#include "station_rights.h"

#include "zv_string.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

constexpr int k_tutor = 2;
constexpr int k_learning_manager = 3;
constexpr int k_database_manager = 4;
constexpr int k_super_user = 5;
constexpr int k_max_items = 10000;

const QRegularExpression& plain_name()
{
    // Ends in \z because $ would also match before a trailing line break and let "name\n" through.
    // The longest name is 1 + 63 = 64 characters.
    static const QRegularExpression name(QStringLiteral("^[a-z][a-z0-9_]{0,63}\\z"));
    return name;
}

// One element "<name>value</name>" with a plain value at the start of the rest, blanks around it.
const QRegularExpression& plain_element()
{
    // \G ties the match to the offset passed in, so text between two elements cannot be skipped
    // over. The back reference \1 makes the closing name equal the opening one.
    static const QRegularExpression element(
        QStringLiteral("\\G\\s*<([a-z][a-z0-9_]{0,63})>([^<>]*)</\\1>\\s*"));
    return element;
}

// A right that holds a user back rather than lets it do more.
bool is_restriction(const QString& right)
{
    return right == QLatin1String("read_only") || right.startsWith(QLatin1String("cannot_")) ||
           right.endsWith(QLatin1String("_r"));
}

} // namespace

bool station_account_serves(const zv_string& account)
{
    if (account.is_empty() || account.get_int("status", 1) != 1)
        return false;
    const QString expiry = account.get_string("expiry");
    if (expiry.isEmpty())
        return true;
    const QDate date = QDate::fromString(expiry, QStringLiteral("yyyyMMdd"));
    // The expiry day itself still serves: with 20300131 the account works through 31 January by
    // this machine's local date and stops on 1 February.
    return !date.isValid() || date >= QDate::currentDate();
}

bool station_read_only(const zv_string& user)
{
    return user.get_int(QStringLiteral("edit_rs.read_only"), 0) == 1;
}

bool station_user_reaches(const zv_string& writer, const zv_string& target)
{
    const long long writer_type = writer.get_int(QStringLiteral("user_type"), 0);
    const long long target_type = target.get_int(QStringLiteral("user_type"), 0);
    // Comes before the look at the target's type, so a super user also reaches a record that has
    // no valid type.
    if (writer_type >= k_super_user)
        return true;
    if (target_type < 1 || writer_type < k_tutor)
        return false;
    if (writer_type >= k_database_manager)
        return target_type <= writer_type;
    const QString account = writer.get_string(QStringLiteral("account_id"));
    // An empty account matches nothing; otherwise two users who both lack an account would count
    // as belonging to the same one.
    if (account.isEmpty() || target.get_string(QStringLiteral("account_id")) != account)
        return false;
    // Only types 2 and 3 get this far. In one account a learning manager (3) reaches another of
    // type 3, while a tutor (2) does not reach another tutor.
    return writer_type >= k_learning_manager ? target_type <= writer_type : target_type == 1;
}

// Rights are appended as they are read, so after a false result the list may already hold those
// before the faulty element; use it only on true. The list may be null when just the verdict
// matters. An empty record is valid and has no rights.
bool station_rights_of(const QString& record, QList<QPair<QString, QString>>* rights)
{
    QSet<QString> seen;
    int position = 0;
    while (position < record.size()) {
        const QRegularExpressionMatch match = plain_element().match(record, position);
        if (!match.hasMatch() || match.capturedLength() == 0)
            return record.mid(position).trimmed().isEmpty();
        const QString name = match.captured(1);
        const QString value = match.captured(2).trimmed();
        if (seen.contains(name) || (value != QLatin1String("0") && value != QLatin1String("1")))
            return false;
        seen.insert(name);
        if (rights)
            rights->append({name, value});
        // The match took the blanks after the element too: in "<a>1</a> <b>0</b>" the first ends
        // at 9, exactly where "<b>" begins.
        position = match.capturedEnd();
    }
    return true;
}

QString station_right_problem(const zv_string& giver, const QString& right, const QString& value)
{
    // The name is joined to "edit_rs." below, so a dot in it would lead the lookup to another
    // path. This check and the next bind a super user as well.
    if (!plain_name().match(right).hasMatch())
        return QStringLiteral("A right is named wrongly.");
    if (value != QLatin1String("0") && value != QLatin1String("1"))
        return QStringLiteral("A right is 0 or 1.");
    if (giver.get_int(QStringLiteral("user_type"), 0) >= k_super_user)
        return {};
    const bool held = giver.get_int(QStringLiteral("edit_rs.") + right, 0) == 1;
    if (is_restriction(right)) {
        // Only lifting is weighed: a giver whose own read_only is 1 may set it to 1 on others but
        // not to 0.
        if (value == QLatin1String("0") && held)
            return QStringLiteral("The sender cannot lift a restriction that holds the sender itself.");
        return {};
    }
    // Taking a power away (0) needs nothing of the giver; only granting it (1) does.
    if (value == QLatin1String("1") && !held)
        return QStringLiteral("The sender cannot give a right that the sender lacks.");
    return {};
}

QString station_template_key(int user_type)
{
    static const QStringList keys = {QStringLiteral("candidate_template"), QStringLiteral("tutor_template"),
                                     QStringLiteral("learning_manager_template"),
                                     QStringLiteral("database_manager_template"),
                                     QStringLiteral("super_user_template")};
    // Types count from 1 and the list from 0, so type 3 takes keys.at(2), the learning manager's
    // template; 0 and 6 give an empty string.
    return user_type >= 1 && user_type <= keys.size() ? keys.at(user_type - 1) : QString();
}

QString station_granted_rights_problem(const zv_string& giver, const QString& rights_record,
                                       const zv_string& granted_by_template)
{
    QList<QPair<QString, QString>> rights;
    if (!station_rights_of(rights_record, &rights))
        return QStringLiteral("The rights are not a list of rights holding 0 or 1.");
    for (const auto& right : qAsConst(rights)) {
        // The template is asked before the giver, so a giver may pass on a right it lacks when the
        // template grants it.
        if (right.second != QLatin1String("1") ||
            granted_by_template.get_int(QStringLiteral("edit_rs.") + right.first, 0) == 1)
            continue;
        const QString problem = station_right_problem(giver, right.first, right.second);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QString station_length_problem(const QString& key, const QString& value, int bound)
{
    // A length equal to the bound passes. QString counts UTF-16 units, so a character outside the
    // basic plane, such as an emoji, counts as two.
    if (value.size() <= bound)
        return {};
    return "The " + key + " is longer than " + QString::number(bound) + " characters.";
}

bool station_holds_tag(const QString& value)
{
    return value.contains(QLatin1Char('<')) || value.contains(QLatin1Char('>'));
}

QString station_user_list_tag(const QString& key)
{
    static const QHash<QString, QString> lists = {{QStringLiteral("user_groups"), QStringLiteral("g")},
                                                  {QStringLiteral("linked_content"), QStringLiteral("c")},
                                                  {QStringLiteral("email_results_to"), QStringLiteral("e")}};
    return lists.value(key);
}

bool station_plain_items(const QString& value, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    int position = 0;
    for (int count = 0; count < k_max_items; ++count) {
        while (position < value.size() && value.at(position).isSpace())
            ++position;
        // Reaching the end here is the way to success, so an empty or blank value is a valid list
        // without items.
        if (position >= value.size())
            return true;
        if (!value.midRef(position).startsWith(open))
            return false;
        const int end = value.indexOf(close, position + open.size());
        // The first closing tag ends the item, so a nested "<g><g>a</g></g>" yields the content
        // "<g>a" and is refused for its bracket.
        if (end < 0 || station_holds_tag(value.mid(position + open.size(), end - position - open.size())))
            return false;
        position = end + close.size();
    }
    // Reached after 10000 items even when nothing follows them, so the longest list accepted has
    // 9999.
    return false;
}

// Looks at the outermost level only and leaves the contents of elements unchecked. Repeated names
// stay in the list. Keys read before a fault are returned too, so a caller that must tell a faulty
// record passes well_nested.
QStringList station_top_level_keys(const QString& record, bool* well_nested)
{
    static const QRegularExpression open_tag(QStringLiteral("\\G\\s*<([^<>/\\s]+)>"));
    QStringList keys;
    int position = 0;
    bool sound = true;
    for (int count = 0; count < k_max_items; ++count) {
        const QRegularExpressionMatch match = open_tag.match(record, position);
        if (!match.hasMatch()) {
            sound = record.mid(position).trimmed().isEmpty();
            break;
        }
        const QString name = match.captured(1);
        const QString close = QStringLiteral("</") + name + QLatin1Char('>');
        // Takes the first closing tag of that name. In "<a><a>x</a></a>" the element ends at the
        // inner one, and the "</a>" left over then makes the record unsound.
        const int end = record.indexOf(close, match.capturedEnd());
        if (end < 0) {
            sound = false;
            break;
        }
        keys << name;
        position = end + close.size();
    }
    if (well_nested)
        *well_nested = sound;
    return keys;
}

bool station_tag_form(const QString& tag)
{
    // Allows one name and up to eight dotted parts, each of at most 100 characters. An empty part,
    // as in "a..b", fails; later parts may start with a digit or a capital, the first may not.
    static const QRegularExpression form(
        QStringLiteral("^[a-z][a-z0-9_-]{0,99}(\\.[A-Za-z0-9_][A-Za-z0-9_-]{0,99}){0,8}\\z"));
    return form.match(tag).hasMatch();
}

const QStringList& station_push_names()
{
    static const QStringList names = {
        QStringLiteral("zvid"),        QStringLiteral("content_id"),   QStringLiteral("zv_sync_data"),
        QStringLiteral("log_num"),     QStringLiteral("tags_changed"), QStringLiteral("data_changed"),
        QStringLiteral("zv_chunk"),    QStringLiteral("sync_type"),    QStringLiteral("zv_db_name"),
        QStringLiteral("transfer"),    QStringLiteral("zv_data"),      QStringLiteral("cmd"),
        QStringLiteral("change_list"), QStringLiteral("change_data"),  QStringLiteral("zv_msg")};
    return names;
}

bool station_well_nested(const QString& value, const QStringList& forbidden)
{
    // Only the opening form stands alone. These names never enter the stack of open elements, so a
    // "</zvs>" finds no partner and is refused.
    static const QSet<QString> separators = {QStringLiteral("zvs"), QStringLiteral("zvb"),
                                             QStringLiteral("zvf"), QStringLiteral("zvsp"),
                                             QStringLiteral("zv_ob_divider")};
    static const QRegularExpression tag(QStringLiteral("\\G<(/?)([A-Za-z_][A-Za-z0-9_.-]{0,127})>"));
    constexpr int max_depth = 64;
    QStringList open;
    int position = 0;
    for (;;) {
        const int next = value.indexOf(QLatin1Char('<'), position);
        const int stray = value.indexOf(QLatin1Char('>'), position);
        // With no tag left, the value passes if no ">" remains and everything opened was closed;
        // plain or empty text therefore passes.
        if (next < 0)
            return stray < 0 && open.isEmpty();
        if (stray >= 0 && stray < next)
            return false;
        const QRegularExpressionMatch match = tag.match(value, next);
        if (!match.hasMatch())
            return false;
        const QString name = match.captured(2);
        // Tested before separators and closing tags are told apart, so a forbidden name is refused
        // in either form and at every depth.
        if (forbidden.contains(name))
            return false;
        position = match.capturedEnd();
        if (separators.contains(name) && match.captured(1).isEmpty())
            continue;
        if (match.captured(1).isEmpty()) {
            if (open.size() >= max_depth)
                return false;
            open << name;
        } else if (open.isEmpty() || open.takeLast() != name) {
            // takeLast must follow the isEmpty test, as it may not be called on an empty list. In
            // "<a><b></a>" the closing tag takes "b" off the stack, which is not "a", so the value
            // is refused.
            return false;
        }
    }
}

QString station_value_form_problem(const QString& tag, const QString& value, const QStringList& record_keys,
                                   const QStringList& own_keys)
{
    // The first part of the path decides for the whole tag: "zv_object-1.position.left" is judged
    // by "zv_object-1".
    const QString top = tag.section(QLatin1Char('.'), 0, 0);
    bool record_valued = record_keys.contains(top);
    // Screen objects are record-valued keys of their own: "zv_object-<id>".
    if (!record_valued && record_keys.contains(QStringLiteral("zv_object*")))
        record_valued = top.startsWith(QLatin1String("zv_object"));
    if (!record_valued) {
        if (station_holds_tag(value))
            return "The " + tag + " holds a tag character.";
        if (value.size() > station_max_plain_value)
            return "The " + tag + " is longer than a value may be.";
        return {};
    }
    // Measured before the nesting is walked, which limits the walk to 16 * 1024 * 1024 = 16777216
    // characters.
    if (value.size() > station_max_record_value)
        return "The " + tag + " is larger than a record value may be.";
    if (!station_well_nested(value, station_push_names() + own_keys))
        return "The " + tag + " is not a well-nested record of its own keys.";
    return {};
}

bool station_top_level_elements(const QString& record, QList<QPair<QString, QString>>* elements)
{
    static const QRegularExpression open_tag(QStringLiteral("\\G\\s*<([^<>/\\s]+)>"));
    QSet<QString> seen;
    int position = 0;
    for (int count = 0; count < k_max_items; ++count) {
        const QRegularExpressionMatch match = open_tag.match(record, position);
        if (!match.hasMatch())
            return record.mid(position).trimmed().isEmpty();
        const QString name = match.captured(1);
        const QString close = QStringLiteral("</") + name + QLatin1Char('>');
        const int end = record.indexOf(close, match.capturedEnd());
        // A second element of the same name ends the reading with false, where
        // station_top_level_keys would list it again.
        if (end < 0 || seen.contains(name))
            return false;
        seen.insert(name);
        // The value is stored raw, with its blanks and inner elements: for "<a>1</a>" it runs from
        // 3 to 4. Elements before a later fault stay in the list, so it counts only when the
        // result is true.
        if (elements)
            elements->append({name, record.mid(match.capturedEnd(), end - match.capturedEnd())});
        position = end + close.size();
    }
    return false;
}
