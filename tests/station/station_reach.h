// Who may see which record of the stand-in station: the reach of a logged-on user, as a real station
// applies it to everything it sends, and the form in which a record travels (never with a password).
// Free helpers for the station's sync and for the request files of each area.
#ifndef STATION_REACH_H
#define STATION_REACH_H

#include <QString>

struct station_viewer
{
    QString zvid;
    int user_type = 0;
    QString account_id;
};

// The viewer that a user's record describes.
station_viewer station_viewer_of(const QString& user_record);

// Whether a record of the table lies within the viewer's reach: a super user sees everything; a
// database manager the users of its own type and below in every account; a learning manager the users
// of its own type and below in its own account; a tutor the candidates (and users without a type) of
// its own account; everybody its own record. Accounts and user groups beyond the viewer's own account
// are for database managers and super users only. Content is not restricted here.
bool station_in_reach(const station_viewer& viewer, const QString& table, const QString& record);

// What station_in_reach reads of a record (its zvid, user type and account), for a change log that
// keeps no whole records.
QString station_reach_form(const QString& record);

// The record as it may leave the station: a user's password stays behind.
QString station_without_secrets(const QString& table, const QString& record);

#endif // STATION_REACH_H
