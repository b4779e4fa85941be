// The fixture of the station tests that drive real pages: a connection logged on to the stand-in with
// a real view bound to it; and a client process (tests/bin/zv_unsent_child) killed with its edits
// unsaved.
#pragma once

#include "zv_kill_child.h"

#include "zv_dock.h"
#include "zv_station_client.h"

#include <QDir>
#include <QProcess>

#include <functional>
#include <memory>

struct zv_station_view
{
    std::unique_ptr<zv_connect> connection;
    std::unique_ptr<zv_dock> view;

    // The view's page of that object name; nullptr without view or page.
    template <class page_type>
    page_type* find_page(const QString& object_name) const
    {
        return view ? qobject_cast<page_type*>(view->page(object_name)) : nullptr;
    }
};

// Logs on with the connection record as connection number, keeping its data in folder, and binds a
// view to it; without a log-on, or with with_view false, there is no view.
inline zv_station_view zv_view_on_station(const QString& record, quint16 number, const QString& folder,
                                          const zv_string& specification, bool with_view = true)
{
    zv_station_view made;
    QDir().mkpath(folder);
    made.connection = std::make_unique<zv_connect>(nullptr, record, number, folder,
                                                   specification.get_string("connection_strings"));
    if (!zv_log_on_and_wait(*made.connection) || !with_view)
        return made;
    made.view = std::make_unique<zv_dock>(
        "View", nullptr, specification.m_text, QList<zv_connect*>{made.connection.get()},
        made.connection->m_connection.get_string("connection_id"), QString());
    if (made.view->m_connection_index < 0)
        made.view->make_connection(0);
    return made;
}

// Waits, events processed, until holds() or wait_ms have passed; whether it held.
inline bool zv_wait_until(const std::function<bool()>& holds, int wait_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!holds()) {
        if (clock.elapsed() >= wait_ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}
