// The base of the station tests that drive real pages: besides the home and the specification, the
// stand-in station, with clients logged on to it in turn, each keeping its data in a folder of its
// connection number.
#pragma once

#include "station_process.h"
#include "zv_station_client.h"
#include "zv_station_view.h"

#include <QString>

class zv_station_page_test : protected zv_page_test
{
protected:
    bool set_up_and_start() { return set_up() && m_station.start("127.0.0.1"); }

    QString folder(quint16 number) const { return m_home.path() + "/data" + QString::number(number) + "/"; }

    // Logs the fixture user on (password "<user>-pass") as connection number, with a view unless
    // with_view is false.
    zv_station_view log_on_view(const QString& user, quint16 number, bool with_view = true)
    {
        return zv_view_on_station(m_station.connection_record(user, user + "-pass"), number, folder(number),
                                  m_specification, with_view);
    }
    template <class page_type>
    zv_page_client<page_type> log_on_page(const QString& user, quint16 number, const QString& page_name,
                                          bool with_view = true)
    {
        return {log_on_view(user, number, with_view), page_name};
    }

    // A user of account number account who logs on with "<username>-pass" and has those rights, named
    // by the username and the last name, or without names when last_name is empty.
    bool put_user(int number, const QString& username, int type, const QString& rights,
                  const QString& last_name = QString(), int account = 1)
    {
        const QString names = last_name.isEmpty() ? QString()
                                                  : "<first_name>" + username + "</first_name><last_name>" +
                                                        last_name + "</last_name>";
        return m_station.put_record("users",
                                    "<zvid>" + zv_fixture_zvid("u", number) + "</zvid><username>" + username +
                                        "</username><password>" + username + "-pass</password>" + names +
                                        "<account_id>" + zv_fixture_zvid("ac", account) +
                                        "</account_id><status>1</status><user_type>" + QString::number(type) +
                                        "</user_type><edit_rs>" + rights + "</edit_rs>") >= 0;
    }

    station_process m_station;
};
