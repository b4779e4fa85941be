// A throw-away installation for shell tests: a program folder and a Resources folder made from the
// build's, with ports of their own, and a home and data folder of their own.
#pragma once

#include <QString>
#include <QTemporaryDir>

class shell_fixture
{
public:
    // Copies the build's Resources, writes free ports and makes the program folder the current folder.
    shell_fixture();

    QString root() const { return m_root.path() + QStringLiteral("/"); }
    QString resources() const { return root() + QStringLiteral("Resources/"); }
    QString data_folder() const { return root() + QStringLiteral("home/data/Zovira/"); }

    // Sets one top-level key of the plain specification (adds it when missing).
    void set_specification(const QString& key, const QString& value);
    void remove_specification();
    void write_ports(const QString& text);
    void write_configuration(const QString& text);
    QString read_configuration() const;

    quint16 m_server_port = 0;
    quint16 m_preview_port = 0;

private:
    QTemporaryDir m_root;
};
