/*
 * Serves values from a tagged text: get_int reads through get_string, which searches the text once
 * per key and keeps the answer in m_values for as long as m_text shares its data with m_read_text.
 */
#include "zv_build_settings.h"

zv_build_settings& zv_build_settings::operator=(zv_string settings)
{
    m_text = std::move(settings.m_text);
    m_values.clear();
    m_read_text.clear();
    return *this;
}

QString zv_build_settings::get_string(QString key) const
{
    if (!m_text.isSharedWith(m_read_text)) {
        m_values.clear();
        m_read_text = m_text;
    }
    const auto found = m_values.constFind(key);
    if (found != m_values.constEnd()) {
        return *found;
    }
    const QString value = zv_string::get_string(key);
    // An empty answer is remembered too.
    m_values.insert(key, value);
    return value;
}

long long zv_build_settings::get_int(QString key, long long default_value) const
{
    bool ok = false;
    const long long value = get_string(std::move(key)).toLongLong(&ok, 10);
    return ok ? value : default_value;
}

long long zv_build_settings::get_int(QString key) const
{
    return get_int(std::move(key), 0);
}
