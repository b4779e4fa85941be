// The style settings of a build run: a tagged record that is read many times per element and never
// changed during a run, so every value is looked up in its text once and then served from memory.
#ifndef ZV_BUILD_SETTINGS_H
#define ZV_BUILD_SETTINGS_H

#include "zv_string.h"

#include <QHash>

class zv_build_settings : public zv_string
{
public:
    zv_build_settings() = default;
    zv_build_settings& operator=(zv_string settings);

    // As zv_string's, from memory after the first look-up of a key.
    QString get_string(QString key) const;
    long long get_int(QString key, long long default_value) const;
    long long get_int(QString key) const;

private:
    // The text the remembered values were read from: a change to m_text detaches it from this copy,
    // and the values are then read again.
    mutable QString m_read_text;
    mutable QHash<QString, QString> m_values;
};

#endif // ZV_BUILD_SETTINGS_H
