// The crash tests' client: runs tests/bin/zv_unsent_child with the arguments, waits until it says
// "ready" (its edits are made), runs before_kill and kills it with SIGKILL.
#pragma once

#include "zv_child_process.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <functional>

inline bool zv_run_and_kill(const QStringList& arguments, const std::function<bool()>& before_kill = {},
                            int wait_ms = 60000)
{
    zv_child_process child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(ZV_BINARY_DIR "/tests/bin/zv_unsent_child"), arguments);
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    while (!output.contains("ready") && child.state() != QProcess::NotRunning && clock.elapsed() < wait_ms) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    if (!output.contains("ready")) {
        qWarning("The killed client ended with %d before it was ready.", child.exitCode());
        return false;
    }
    if (before_kill && !before_kill())
        return false;
    child.kill();
    return child.waitForFinished(wait_ms) && child.exitStatus() == QProcess::CrashExit;
}
