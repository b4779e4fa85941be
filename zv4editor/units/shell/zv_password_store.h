// Saved passwords live in the desktop's keyring, never in the configuration file. Without a keyring
// that answers nothing is saved, and the password is asked for again at log-on.
#pragma once

#include <QString>

class zv_string;

class zv_password_store
{
public:
    // The secret saved under the name, empty when there is none or no keyring answers.
    static QString read(const QString& name);
    // Saves the secret, or forgets the name for an empty secret; false when no keyring took it.
    static bool write(const QString& name, const QString& secret);

    // After a keyring failed to answer, it is not asked again during the run, so that a missing
    // keyring costs one time-out at most. Tests switch the keyring off altogether.
    static void set_available(bool available);
    static bool available();
    // True once per run, the first time it is asked while no keyring answers: the user is told then
    // that passwords are asked for at log-on. Setting the availability asks afresh.
    static bool tell_unavailable();

    // The names under which a connection record's password and proxy password are saved.
    static QString password_key(const zv_string& record);
    static QString proxy_password_key(const zv_string& record);
    // A tagged text with the content of every password and proxy_password element left empty.
    static QString without_passwords(QString text);
};
