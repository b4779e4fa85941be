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
#include <QTemporaryDir>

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

    zv_station_view() = default;
    zv_station_view(zv_station_view&&) = default;
    // The view goes before the connection it is bound to.
    zv_station_view& operator=(zv_station_view&& other) noexcept
    {
        view.reset();
        connection = std::move(other.connection);
        view = std::move(other.view);
        return *this;
    }

    // The view's page of that object name; nullptr without view or page.
    template <class page_type>
    page_type* find_page(const QString& object_name) const
    {
        return view ? qobject_cast<page_type*>(view->page(object_name)) : nullptr;
    }
};

// A view with the page under test found in it: nullptr without view or page.
template <class page_type>
struct zv_page_client : zv_station_view
{
    page_type* page = nullptr;

    zv_page_client() = default;
    zv_page_client(zv_station_view&& made, const QString& object_name)
        : zv_station_view(std::move(made)), page(find_page<page_type>(object_name))
    {}
};

// The connection of the connection record as connection number, keeping its data in folder.
inline std::unique_ptr<zv_connect> zv_make_connection(const QString& record, quint16 number,
                                                      const QString& folder, const zv_string& specification)
{
    QDir().mkpath(folder);
    return std::make_unique<zv_connect>(nullptr, record, number, folder,
                                        specification.get_string("connection_strings"));
}

// Binds a view of the specification to the made connection.
inline void zv_bind_view(zv_station_view& made, const zv_string& specification)
{
    made.view = std::make_unique<zv_dock>(
        "View", nullptr, specification.m_text, QList<zv_connect*>{made.connection.get()},
        made.connection->m_connection.get_string("connection_id"), QString());
    if (made.view->m_connection_index < 0)
        made.view->make_connection(0);
}

// Logs on with the connection record as connection number, keeping its data in folder, and binds a
// view to it; without a log-on, or with with_view false, there is no view.
inline zv_station_view zv_view_on_station(const QString& record, quint16 number, const QString& folder,
                                          const zv_string& specification, bool with_view = true)
{
    zv_station_view made;
    made.connection = zv_make_connection(record, number, folder, specification);
    if (zv_log_on_and_wait(*made.connection) && with_view)
        zv_bind_view(made, specification);
    return made;
}

// The personal database keeping its data in folder, with a view bound to it.
inline zv_station_view zv_view_on_personal_database(const QString& folder, const zv_string& specification)
{
    zv_station_view made;
    made.connection =
        zv_make_connection("<connection_id>local_id</connection_id><connection_name>Mine</connection_name>",
                           0, folder, specification);
    zv_bind_view(made, specification);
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

// The session ended as a user's log-off ends it, within wait_ms; the view goes before its connection.
// As the user's Disconnect, the log-off waits out a check of the link under way (a keep-alive answered
// late): the connection is then logged on again, or has lost contact.
inline bool zv_log_off(zv_station_view& made, int wait_ms = 60000)
{
    const bool ended = zv_wait_until(
        [&made] {
            if (made.connection && made.connection->m_state == cs_connected)
                made.connection->change_state(cs_disconnected);
            return !made.connection || made.connection->m_state == cs_disconnected;
        },
        wait_ms);
    made.view.reset();
    made.connection.reset();
    return ended;
}

// The base of the tests that drive real pages: a home of the test's own and the installed
// specification, with views of the personal database kept in the home.
class zv_page_test
{
protected:
    // What initTestCase does first (zv_station_test_setup); the questions are the test's own to answer.
    bool set_up() { return zv_station_test_setup(m_home.path(), m_specification); }

    QString personal_folder() const { return m_home.path() + "/pdb_data/"; }
    template <class page_type>
    zv_page_client<page_type> open_personal(const QString& page_name)
    {
        return {zv_view_on_personal_database(personal_folder(), m_specification), page_name};
    }

    QTemporaryDir m_home;
    zv_string m_specification;
};
