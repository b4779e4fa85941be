/*
 * Looks up keys in a settings text and remembers the results in one cache, which belongs to the
 * text asked about last.
 */
#include "zv_settings_text.h"

#include "zv_string.h"

#include <QHash>

QString zv_settings_text::get(const QString& settings, const QString& key)
{
    struct s_found
    {
        QString settings;
        QHash<QString, QString> texts;
    };
    static s_found found;
    if (found.settings.constData() != settings.constData() || found.settings.size() != settings.size()) {
        found.settings = settings;
        found.texts.clear();
    }
    const auto at = found.texts.constFind(key);
    if (at != found.texts.constEnd())
        return *at;
    const QString text = zv_string(settings).get_string(key);
    // A key's result is kept whatever it is, so repeated lookups don't parse the text again.
    found.texts.insert(key, text);
    return text;
}

long long zv_settings_text::get_int(const QString& settings, const QString& key, long long default_value)
{
    bool ok = false;
    const long long value = get(settings, key).toLongLong(&ok, 10);
    // "12" gives 12, while an empty text or "12a" gives default_value.
    return ok ? value : default_value;
}
