// Reading and writing the tagged text: plain substring searches, never a parsed tree.
#include "zv_string.h"

#include "zv_string_search.h"

zv_string::zv_string() = default;

zv_string::zv_string(QString text) : m_text(std::move(text))
{}

bool zv_string::is_empty() const
{
    return m_text.isEmpty();
}

void zv_string::add_bytes(QByteArray bytes)
{
    m_text += zv_text::utf8_until_zero(bytes);
}

void zv_string::set_bytes(QByteArray bytes)
{
    m_text = zv_text::utf8_until_zero(bytes);
}

void zv_string::replace(QString before, QString after)
{
    m_text.replace(before, after, Qt::CaseSensitive);
}

QString zv_string::get_string(QString key) const
{
    zv_text::range found{0, m_text.size()};
    if (!key.contains(QLatin1Char('.'))) {
        zv_text::element element;
        if (!zv_text::find_element(m_text, found, key, element)) {
            return QString();
        }
        return m_text.mid(element.value_begin, element.value_end - element.value_begin);
    }
    // Each name is looked for inside the value of the one before it.
    const bool all = walk_key_names(key, [&](QStringView name) {
        zv_text::element element;
        if (!zv_text::find_element(m_text, found, name, element))
            return false;
        found = {element.value_begin, element.value_end};
        return true;
    });
    return all ? m_text.mid(found.begin, found.end - found.begin) : QString();
}

QByteArray zv_string::get_bytes(QString key) const
{
    return get_string(key).toUtf8();
}

QStringList zv_string::get_clean_list(QString key, QString separator) const
{
    return get_string(key).split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

QStringList zv_string::get_gap_list(QString key, QString separator) const
{
    return get_string(key).split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

long long zv_string::get_int(QString key, long long default_value) const
{
    bool ok = false;
    const long long value = get_string(key).toLongLong(&ok, 10);
    return ok ? value : default_value;
}

long long zv_string::get_int(QString key) const
{
    return get_int(key, 0);
}

double zv_string::get_double(QString key, double default_value) const
{
    bool ok = false;
    const double value = get_string(key).toDouble(&ok);
    return ok ? value : default_value;
}

double zv_string::get_double(QString key) const
{
    return get_double(key, 0.0);
}

QString zv_string::get_from_list(long long& pos, QString tag) const
{
    if (pos > m_text.size()) {
        return QString();
    }
    const int from = pos < 0 ? 0 : int(pos);
    zv_text::element element;
    if (!zv_text::find_element(m_text, {from, m_text.size()}, tag, element)) {
        return QString();
    }
    pos = element.end;
    return m_text.mid(element.value_begin, element.value_end - element.value_begin);
}

QString zv_string::get_from_list(QString tag)
{
    const QString value = get_string(tag);
    remove(tag);
    return value;
}

QString zv_string::get_string_part_tag(long long& pos, QString& prefix) const
{
    if (pos > m_text.size()) {
        return QString();
    }
    const int from = pos < 0 ? 0 : int(pos);
    QString name;
    if (!zv_text::find_name_with_prefix(m_text, from, prefix, name)) {
        return QString();
    }
    prefix = name;
    return get_from_list(pos, name);
}

QString zv_string::get_string_part_tag(QString& prefix) const
{
    QString name;
    if (!zv_text::find_name_with_prefix(m_text, 0, prefix, name)) {
        return QString();
    }
    prefix = name;
    return get_string(name);
}

void zv_string::set(QString key, QString value)
{
    if (key.isEmpty()) {
        return;
    }
    const int dot = key.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // The inner text is rebuilt and written back, so a missing chain is made from the inside out.
        const QString first = key.left(dot);
        zv_string inner(get_string(first));
        inner.set(key.mid(dot + 1), value);
        set(first, inner.m_text);
        return;
    }
    QString written;
    zv_text::append_element(written, key, value);
    zv_text::element element;
    if (zv_text::find_element(m_text, {0, m_text.size()}, key, element)) {
        m_text.replace(element.begin, element.end - element.begin, written);
    } else {
        m_text += written;
        m_text += QLatin1Char('\n');
    }
}

void zv_string::set(QString key, int value)
{
    set(key, static_cast<long long>(value));
}

void zv_string::set(QString key, long long value)
{
    set(key, QString::number(value));
}

void zv_string::set(QString key, double value)
{
    set(key, QString::number(value, 'g', 10));
}

long long zv_string::remove(QString tag)
{
    zv_text::element element;
    if (!zv_text::find_element(m_text, {0, m_text.size()}, tag, element)) {
        return 0;
    }
    m_text.remove(element.begin, element.end - element.begin);
    return element.begin;
}
