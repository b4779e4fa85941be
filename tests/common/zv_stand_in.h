// The stand-in programs that a test writes and starts in place of a real one (a recording browser, the
// desktop's opener). Each writes what the test reads whole: under a temporary name in the same folder,
// then renamed, so that a test that waits for the file to be there reads all of it. With
// ZV_STAND_IN_PAUSE=<seconds> in the environment every stand-in pauses between making its temporary file
// and filling it, as a busy machine does now and then.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The text as one single-quoted shell word.
inline QByteArray zv_shell_quoted(const QString& text)
{
    return "'" + text.toUtf8().replace("'", "'\\''") + "'";
}

// Writes an executable shell script whose body may call `zv_write_whole <file>`, which writes its
// standard input whole to the file.
inline bool zv_write_stand_in(const QString& path, const QByteArray& body)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    script.write("#!/bin/sh\n"
                 "zv_write_whole() {\n"
                 "    part=\"$1.part.$$\"\n"
                 "    : > \"$part\" || return 1\n"
                 "    if [ -n \"${ZV_STAND_IN_PAUSE:-}\" ]; then sleep \"$ZV_STAND_IN_PAUSE\"; fi\n"
                 "    cat > \"$part\" && mv -f \"$part\" \"$1\"\n"
                 "}\n" +
                 body);
    script.close();
    return script.error() == QFileDevice::NoError &&
           script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// A stand-in that writes its arguments, one a line, whole to `record` and then runs `then`.
inline bool zv_write_recording_stand_in(const QString& path, const QString& record,
                                        const QByteArray& then = "exit 0\n")
{
    return zv_write_stand_in(path, "printf '%s\\n' \"$@\" | zv_write_whole " + zv_shell_quoted(record) +
                                       "\n" + then);
}
