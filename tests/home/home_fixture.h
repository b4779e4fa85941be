// Shared set-up of the home page tests: the page's own texts from the application specification, a
// fixed clock, station records made to measure, and an answer for the modal questions.
#pragma once

#include "../common/zv_test_grab.h"
#include "zv_modal.h"
#include "zv_page_me.h"
#include "zv_string.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

#include <memory>

namespace home_fixture {

// Builds what the home page tests feed to a real page: the specification text read from the source
// tree, feed records made of nested elements, and a page that is already logged on. The record
// builders go through element(), and those that carry times reckon them from fixed_now(), the same
// function that logged_on_page() installs as the page's clock, so ages and dates come out alike on
// every run. modal_answers stands in for a person at the dialogs, so it has to exist before the
// code that asks a question runs.
inline QString page_spec()
{
    zv_string file;
    file.load_file(QStringLiteral(ZV_SOURCE_DIR) + QStringLiteral("/resources/specification/home.txt"));
    return file.get_string(QStringLiteral("me_spec")) +
           QStringLiteral("<application_title>Zovira Editor</application_title>");
}

inline QDateTime fixed_now()
{
    return QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0));
}

// The digits run from year to second without separators, as the records carry their times:
// fixed_now() becomes 20260310120000.
inline QString stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddhhmmss"));
}

// Key and value go in without escaping, so a test can nest elements in a value or put broken
// markup there on purpose.
inline QString element(const QString& key, const QString& value)
{
    return QStringLiteral("<") + key + QStringLiteral(">") + value + QStringLiteral("</") + key +
           QStringLiteral(">");
}

// One exam record as the station's feed gives it.
inline QString exam(const QString& zvid, const QString& udn, const QString& account = QStringLiteral("ac-1"),
                    const QString& extra = QString())
{
    // extra comes last, and the first element of a name wins, so it can add a field but not
    // override one set here. A test that needs another progress or exam_status replaces the text
    // instead.
    return element(QStringLiteral("zvid"), zvid) +
           element(QStringLiteral("ruid"), QStringLiteral("r-") + zvid) +
           element(QStringLiteral("udn"), udn) + element(QStringLiteral("account_id"), account) +
           element(QStringLiteral("account_name"), QStringLiteral("Account ") + account) +
           element(QStringLiteral("start_time"), stamp(fixed_now().addSecs(-600))) +
           element(QStringLiteral("exam_name"), QStringLiteral("Exam of ") + udn) +
           element(QStringLiteral("exam_status"), QStringLiteral("1")) +
           element(QStringLiteral("logged_in"), QStringLiteral("1")) +
           element(QStringLiteral("last_contact"), stamp(fixed_now().addSecs(-60))) +
           element(QStringLiteral("progress"), QStringLiteral("45.5%")) +
           element(QStringLiteral("c_percent"), QStringLiteral("60")) + extra;
}

// An empty zvid leaves that element out altogether, which is how the tests describe a guest.
inline QString user(const QString& zvid, int type, const QString& first, const QString& last,
                    const QString& service = QStringLiteral("Service A"), const QString& extra = QString())
{
    return element(QStringLiteral("user"),
                   (zvid.isEmpty() ? QString() : element(QStringLiteral("zvid"), zvid)) +
                       element(QStringLiteral("user_type"), QString::number(type)) +
                       element(QStringLiteral("first_name"), first) +
                       element(QStringLiteral("last_name"), last) +
                       element(QStringLiteral("service_name"), service) +
                       element(QStringLiteral("account_id"), QStringLiteral("ac-1")) +
                       element(QStringLiteral("account_name"), QStringLiteral("Account one")) +
                       element(QStringLiteral("host_name"), QStringLiteral("127.0.0.1")) + extra);
}

inline QString settings(const QString& extra = QString())
{
    return element(QStringLiteral("date_format_long_no_day"), QStringLiteral("d MMM yyyy hh:mm")) +
           element(QStringLiteral("date_format_time_only"), QStringLiteral("hh:mm")) +
           element(QStringLiteral("guest_title"), QStringLiteral("Guest")) +
           element(QStringLiteral("user_title"), QStringLiteral("Candidate")) +
           element(QStringLiteral("tutor_title"), QStringLiteral("Tutor")) +
           element(QStringLiteral("learning_manager_title"), QStringLiteral("Manager")) +
           element(QStringLiteral("database_manager_title"), QStringLiteral("DB manager")) +
           element(QStringLiteral("super_user_title"), QStringLiteral("Super")) +
           element(QStringLiteral("server_version_number"), QStringLiteral("4.4.012")) + extra;
}

// A page logged on as that type, with settings applied and the main screen built.
inline std::unique_ptr<zv_page_me> logged_on_page(int type, const QString& extra_settings = QString(),
                                                  const QString& account = QStringLiteral("ac-1"))
{
    auto page = std::make_unique<zv_page_me>(nullptr, page_spec());
    // A test can put another function here later to let time pass, as the one for the bans does.
    page->m_clock = fixed_now;
    page->m_my_details.user_type = type;
    page->m_my_details.zvid = QStringLiteral("u-me");
    page->m_my_details.account_id = account;
    page->m_my_details.service_name = QStringLiteral("Service A");
    page->m_station_address = QStringLiteral("127.0.0.1");
    page->m_connection_record =
        QStringLiteral("<connection_name>Station</connection_name><username>ann</username>");
    page->m_views =
        QStringList{QStringLiteral("page_me"), QStringLiteral("page_content"), QStringLiteral("page_help")};
    // The first element of a name wins, so the test's own settings go in front of the defaults.
    page->update_db_settings(extra_settings +
                             settings(element(QStringLiteral("show_live_button"), QStringLiteral("2")) +
                                      element(QStringLiteral("show_status_button"), QStringLiteral("2")) +
                                      element(QStringLiteral("db_type"), QStringLiteral("1")) +
                                      element(QStringLiteral("can_force_finish"), QStringLiteral("2"))));
    // The screen is built last, once the user's type, account and settings are in place.
    page->display_main_screen();
    return page;
}

// Answers every modal question with that button (and a text dialog with that text), counting them.
struct modal_answers
{
    // A test that leaves this alone declines what it is asked.
    QMessageBox::StandardButton button = QMessageBox::No;
    QString text;
    QList<s_modal_request> asked;

    modal_answers()
    {
        // The lambda holds the address of this object, so the destructor has to take the handler
        // out again. Otherwise a later question would reach an object that is gone.
        zv_modal::set_handler([this](const s_modal_request& request) {
            asked << request;
            s_modal_answer answer;
            // A text dialog is accepted with Ok and not with Yes, so Yes is translated for that
            // kind. One setting then accepts both kinds, and No passes unchanged as a refusal or a
            // cancel.
            answer.button =
                request.kind == modal_text && button == QMessageBox::Yes ? QMessageBox::Ok : button;
            answer.text = text;
            answer.opened = true;
            return answer;
        });
    }
    ~modal_answers() { zv_modal::set_handler(nullptr); }
};

// A press on a widget, shown on the screen or not.
inline void press(QWidget* widget)
{
    // sendEvent() hands the event straight to the widget and returns once it is handled, so no
    // event loop has to run and the effect can be checked on the next line. No release follows the
    // press.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline bool shows_something(const QImage& image)
{
    return zv_test_shows_something(image);
}

inline QString grab_folder()
{
    return zv_test_grab_folder(QStringLiteral(ZV_BINARY_DIR), QStringLiteral("home_grabs"));
}

} // namespace home_fixture
