// The stand-in station's own database: five tables and the settings record, each with its change log,
// the fixtures that tests log on with, and the download packages made from them. Owned by the server.
#ifndef STATION_DATABASE_H
#define STATION_DATABASE_H

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class station_download;
class zv_encrypt;
class zv_string;
struct station_viewer;

// One numbered entry of a table's change log.
struct station_change
{
    qint64 log_num = -1;
    QString zvid;
    QStringList tags; // "create", "delete_record" or the changed keys
    QString data;     // the whole record for a creation, else the changed keys' new values
    // The whole record before and after the change (empty where there was none), so that a record
    // moving into or out of a user's reach reaches that user as a creation or a deletion.
    QString before;
    QString after;
};

struct station_table
{
    QString name;
    int rows_per_block = 100;
    QVector<QString> rows; // an empty row is a free row, as in the client's blocks
    QHash<QString, int> row_of;
    QVector<station_change> log; // log numbers min..max, oldest first
    qint64 min = 0;
    qint64 max = -1;
};

// How table rows travel in a whole transfer; the client must take all three.
enum class station_row_form
{
    plain,
    base64,
    cipher,
    mixed
};

// Joins chunks into a download's package texts, each at most about pack_bytes (a chunk is never split),
// handing each on as soon as it is closed.
class station_packer
{
public:
    explicit station_packer(int pack_bytes);
    void put(const QString& chunk);
    std::shared_ptr<station_download> finish();

private:
    int m_pack_bytes;
    QString m_current;
    std::shared_ptr<station_download> m_download;
};

class station_database
{
public:
    station_database(QString db_name, zv_encrypt* cipher);

    QString db_name() const { return m_db_name; }
    QString settings() const;
    // The fixtures described in README.md: an account of each state and a user of each type, then
    // those of each area's file (registered through station_fixtures).
    void load_fixtures();
    // Fixtures of an area's file (station_<area>.cpp), added at the end of load_fixtures; registered
    // through a station_fixtures object.
    using fixture_hook = std::function<void(station_database& database)>;
    static QList<fixture_hook>& fixture_hooks();

    bool has_table(const QString& name) const { return m_tables.contains(name); }
    const station_table* table(const QString& name) const;
    QString record(const QString& table, const QString& zvid) const;
    // The user of that user name, both folded as station_folded_user_name folds them.
    QString user_by_username(const QString& username) const;

    // Each change is logged under the next log number and returned, so that it can be pushed; an
    // unknown table or zvid gives a change with log number -1.
    station_change put_record(const QString& table, const QString& record);
    station_change change_fields(const QString& table, const QString& zvid, const QStringList& pairs);
    station_change remove_record(const QString& table, const QString& zvid);
    QList<station_change> generate_users(int count, const QString& account_id);
    // Forgets the log, so that every client behind it gets the whole table again.
    void purge_log(const QString& table);

    // Packages: Base64 text of compressed "<zv_chunk>" elements, each package at most about
    // pack_bytes of text before compression (a chunk is never split). With a viewer, only the records
    // within its reach travel, without passwords; a change beyond its reach keeps its log number but
    // names no record, so that the viewer's position still moves on. Every text is made here, from the
    // tables as they stand; only the compression follows (station_download).
    std::shared_ptr<station_download> whole_download(bool with_content_edit, int pack_bytes,
                                                     station_row_form form,
                                                     const station_viewer* viewer = nullptr) const;
    std::shared_ptr<station_download> sync_download(const zv_string& editor_sync_data, bool with_content_edit,
                                                    int pack_bytes, station_row_form form,
                                                    const station_viewer* viewer = nullptr) const;
    QString change_package(const QString& table, const QList<station_change>& changes,
                           const station_viewer* viewer = nullptr) const;
    // The chunks that a "missing_sync_data" request names, as the body of "sync_missing_data".
    QString missing_chunks(const zv_string& request, const station_viewer* viewer = nullptr) const;
    // The "ob" elements and records of a log-on's object check whose copies differ from ours.
    QString object_check_reply(const QString& obs_to_check, const station_viewer* viewer = nullptr) const;

    static QString encode_package(const QString& text);
    static QString decode_package(const QString& package);

private:
    station_table* writable_table(const QString& name);
    station_change log_change(station_table& table, station_change change);
    station_change store(station_table& table, const QString& zvid, const QString& record);
    void table_chunks(const station_table& table, station_row_form form, const station_viewer* viewer,
                      station_packer& packer) const;
    QString block_chunk(const station_table& table, const QString& head, int block, station_row_form form,
                        const station_viewer* viewer) const;
    QString sync_chunk(const station_table& table, const QVector<station_change>& items, int from, int count,
                       const station_viewer* viewer) const;
    QString change_item_for(const station_table& table, const station_change& change,
                            const station_viewer* viewer) const;
    QString sync_position(const station_table& table) const;
    QString stored_row(const QString& record, int row, station_row_form form) const;
    static QString change_item(const station_change& change);

    QString m_db_name;
    zv_encrypt* m_cipher;
    QHash<QString, station_table> m_tables;
    QStringList m_table_order;
};

struct station_fixtures
{
    explicit station_fixtures(station_database::fixture_hook hook);
};

// User names are kept and compared in one form: blanks gone, lower case. Passwords are kept as the
// log-on reads them: lower case, without spaces.
QString station_folded_user_name(const QString& name);
QString station_folded_password(const QString& password);
// Whether a typed password opens the stored one: both folded alike, so that a record stored unfolded
// opens too.
bool station_password_matches(const QString& given, const QString& stored);

#endif // STATION_DATABASE_H
