// The fixture of the station tests that drive real pages: a connection logged on to the stand-in with
// a real view bound to it; and a client process (tests/bin/zv_unsent_child) killed with its edits
// unsaved.
#pragma once

#include "zv_kill_child.h"
#include "zv_test_home.h"

#include "zv_dock.h"
#include "zv_modal.h"
#include "zv_password_store.h"
#include "zv_station_client.h"

#include <QDir>
#include <QProcess>

#include <functional>
#include <memory>

// What a station test does first: no password store, the tests' program folder as the working folder,
// the home at `home`, and the installed specification loaded into `specification` (false when it does
// not load).
inline bool zv_station_test_setup(const QString& home, zv_string& specification)
{
    zv_password_store::set_available(false);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
    zv_test_point_home(home);
    return specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt"));
}

// Every question of the modal seam is answered Yes, and nothing else is chosen.
inline void zv_answer_every_question_yes()
{
    zv_modal::set_handler([](const s_modal_request&) {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        return answer;
    });
}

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
