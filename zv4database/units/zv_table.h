// One table of tagged-text records on disk, each named by its zvid: numbered block files of a fixed
// number of lines, a hash index from zvid to row and a list of free rows. Owned by a station connection.
#ifndef ZV_TABLE_H
#define ZV_TABLE_H

#include "zv_encrypt.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QTimer>

// How a record is encoded when it is written; reading recognises every encoding by the line itself.
enum e_encryption_type
{
    enc_plain = 0,
    enc_base64 = 1,
    enc_cipher = 2
};

class zv_table : public QObject
{
    Q_OBJECT

public:
    // Opens the table in folder (given without a trailing "/"), creating the folder when needed, and
    // rebuilds the index from the blocks when it is missing or damaged.
    zv_table(QObject* parent, const QString folder, const qint64 rows_per_block, const QString id_prefix,
             const e_encryption_type encryption_type, const bool keep_plain_cache);
    ~zv_table() override;

    QString get_record(QString zvid);
    QString get_record_at(qint64 row);
    // Stores a record, new or replacing the one with its zvid; returns the zvid, or an empty text when the
    // record could not be stored.
    QString amend_record(QString record);
    bool delete_record(qint64 row);
    bool delete_record(QString zvid);
    bool delete_record(qint64 row, QString zvid);
    qint64 find_row_number(QString zvid) const;

    void read_block(qint64 block);
    bool write_block();
    bool save_hash();
    QString encrypt(QString record);
    QString decrypt(QString line);

    // The number of rows, free rows included: readers visit rows 0 to m_row_count - 1.
    qint64 m_row_count = 0;
    // The folder, "/" and the folder's own name: every file of the table is this plus a suffix.
    QString m_table_path;

private:
    QString block_path(qint64 block) const;
    bool write_block_file();
    void match_plain_cache();
    QString decoded_line(int line);
    QString stored_zvid(int line);
    bool index_entry_holds(const QString& zvid);
    void repair_index();
    bool load_index();
    bool index_is_sound() const;
    void rebuild_index();
    void begin_change();
    void end_change();
    bool may_save_later() const;
    void save_later();

    QStringMatcher m_id_tag_matcher;
    QStringMatcher m_marker_matcher;
    QStringList m_block;
    QStringList m_plain_block;
    QString m_extension;
    QString m_id_prefix;
    qint64 m_rows_per_block = 1;
    qint64 m_block_number = -1;
    QList<qint64> m_free_rows;
    QHash<QString, qint64> m_index;
    e_encryption_type m_encryption_type = enc_cipher;
    bool m_keep_plain_cache = false;
    zv_encrypt m_cipher;

    // The number of block files found when the table was opened.
    qint64 m_block_count = 0;
    // Writing the whole index after every change makes a stream of changes quadratic in the table's size.
    // While changes are pending the index file is absent from disk, so that a crash leads to a rebuild from
    // the blocks (which always hold every change) instead of a stale index.
    bool m_index_saved = false;
    qint64 m_pending_changes = 0;
    bool m_save_every_change = false;
    // A rebuild that met an unreadable block has no entries for that block's records; such an index is
    // never saved, so the next open rebuilds it again.
    bool m_index_incomplete = false;
    // The free-row file as this table last wrote it, to notice when someone else has reset the table.
    QString m_free_file_state;
    QTimer m_save_timer;
};

#endif // ZV_TABLE_H
