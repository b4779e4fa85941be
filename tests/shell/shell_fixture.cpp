/*
 * Builds a temporary installation by copying the build's Resources, making the program and data
 * folders and pointing the home at its own folder. The constructor leaves a usable state with a
 * free pair of ports written; the other methods then change single files in it. A program under
 * test sees those changes when it next reads the files.
 */
#include "shell_fixture.h"

#include "../common/zv_test_home.h"
#include "../common/zv_test_port.h"
#include "zv_encrypt.h"
#include "zv_string.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpServer>

shell_fixture::shell_fixture()
{
    const QString source = QStringLiteral(ZV_BINARY_DIR "/Resources/");
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Keeps the path below Resources: with the source prefix cut off, "Resources/a/b.txt"
        // leaves "a/b.txt".
        const QString target = resources() + path.mid(source.size());
        // QFile::copy does not create folders, so the target's folder must exist first.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
    QFile::remove(resources() + QStringLiteral("specification.zvc"));
    QDir().mkpath(root() + QStringLiteral("bin"));
    QDir().mkpath(data_folder());
    zv_test_point_home(root() + QStringLiteral("home"));
    // The current folder belongs to the whole process, so the fixture made last decides it.
    QDir::setCurrent(root() + QStringLiteral("bin"));

    std::tie(m_server_port, m_preview_port) = zv_test_free_port_pair();
    write_ports(
        QStringLiteral("<local_server_port>%1</local_server_port><local_preview_port>%2</local_preview_port>")
            .arg(m_server_port)
            .arg(m_preview_port));
}

void shell_fixture::set_specification(const QString& key, const QString& value)
{
    // Loads, changes and saves the whole text, so the other keys stay.
    zv_string specification;
    specification.load_file(resources() + QStringLiteral("specification.txt"));
    specification.set(key, value);
    specification.save_file(resources() + QStringLiteral("specification.txt"));
}

void shell_fixture::remove_specification()
{
    QFile::remove(resources() + QStringLiteral("specification.txt"));
    QFile::remove(resources() + QStringLiteral("specification.zvc"));
}

void shell_fixture::write_ports(const QString& text)
{
    zv_string(text).save_file(resources() + QStringLiteral("ports.txt"));
}

void shell_fixture::write_configuration(const QString& text)
{
    // The cipher is initialized before use, here and in read_configuration, which undoes this step
    // and so returns the text written.
    zv_encrypt cipher;
    cipher.initialize();
    zv_string(cipher.encrypt_string(text)).save_file(data_folder() + QStringLiteral("configuration.zvc"));
}

QString shell_fixture::read_configuration() const
{
    zv_string stored;
    stored.load_file(data_folder() + QStringLiteral("configuration.zvc"));
    zv_encrypt cipher;
    cipher.initialize();
    return cipher.decrypt_to_string(stored.m_text.toUtf8());
}
