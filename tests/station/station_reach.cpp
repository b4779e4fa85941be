#include "station_reach.h"

#include "zv_string.h"

#include <QStringMatcher>

namespace {

constexpr int k_tutor = 2;
constexpr int k_learning_manager = 3;
constexpr int k_database_manager = 4;
constexpr int k_super_user = 5;

// An account reference as records hold it: a bare zvid or "<a>zvid</a>" items.
bool names_account(const QString& reference, const QString& account_id)
{
    if (account_id.isEmpty())
        return false;
    return reference == account_id || reference.contains("<a>" + account_id + "</a>");
}

} // namespace

station_viewer station_viewer_of(const QString& user_record)
{
    const zv_string record(user_record);
    station_viewer viewer;
    viewer.zvid = record.get_string("zvid");
    viewer.user_type = int(qBound<long long>(0, record.get_int("user_type", 0), k_super_user));
    viewer.account_id = record.get_string("account_id");
    return viewer;
}

bool station_in_reach(const station_viewer& viewer, const QString& table, const QString& record)
{
    if (viewer.user_type >= k_super_user)
        return true;
    const zv_string row(record);
    if (table == QLatin1String("users")) {
        const long long type = row.get_int("user_type", 0);
        // A manager of the database reaches every user of its own type or below without the zvid.
        if (viewer.user_type >= k_database_manager && type <= viewer.user_type)
            return true;
        if (!viewer.zvid.isEmpty() && row.get_string("zvid") == viewer.zvid)
            return true;
        if (viewer.user_type >= k_database_manager)
            return false;
        const bool own_account = names_account(row.get_string("account_id"), viewer.account_id);
        if (viewer.user_type >= k_learning_manager)
            return own_account && type <= viewer.user_type;
        if (viewer.user_type >= k_tutor)
            return own_account && type < k_tutor;
        return false;
    }
    if (table == QLatin1String("accounts"))
        return viewer.user_type >= k_database_manager || row.get_string("zvid") == viewer.account_id;
    if (table == QLatin1String("usergroups"))
        return viewer.user_type >= k_database_manager ||
               names_account(row.get_string("account_id"), viewer.account_id);
    return true;
}

QString station_reach_form(const QString& record)
{
    if (record.isEmpty())
        return {};
    const zv_string row(record);
    QString form;
    for (const char* key : {"zvid", "user_type", "account_id"}) {
        const QString value = row.get_string(QLatin1String(key));
        if (!value.isEmpty())
            form += QLatin1Char('<') + QLatin1String(key) + QLatin1Char('>') + value + QStringLiteral("</") +
                    QLatin1String(key) + QLatin1Char('>');
    }
    return form;
}

QString station_without_secrets(const QString& table, const QString& record)
{
    if (table != QLatin1String("users"))
        return record;
    // Up to four whole password elements go, each the first opening tag and the first closing tag after
    // it; a text without one stays as it came. Before a removed element no opening tag began, so the
    // next search starts where one could now begin across the cut.
    static const QStringMatcher open(QStringLiteral("<password>"));
    static const QStringMatcher close(QStringLiteral("</password>"));
    QString text = record;
    int from = 0;
    for (int i = 0; i < 4; ++i) {
        const int at = open.indexIn(text, from);
        if (at < 0)
            break;
        const int end = close.indexIn(text, at + open.pattern().size());
        if (end < 0)
            break;
        text.remove(at, end + close.pattern().size() - at);
        from = qMax(0, at - open.pattern().size() + 1);
    }
    return text;
}
