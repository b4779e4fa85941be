// Draws the eye to rows or view buttons that have just appeared: one highlight runs down the list once
// in each of three tints, one entry every 100 ms. Each page and the editor own one through a guarded
// pointer; they call stop() before changing the rows or buttons it walks.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class zv_tree_item;

class zv_sparkle : public QObject
{
    Q_OBJECT

public:
    explicit zv_sparkle(QObject* parent);

    void start(QList<zv_tree_item*> items);
    void start(QList<QWidget*> widgets);
    void stop();
    // Stops without restoring the entries' colours: for rows about to be removed.
    void forget();

    QList<zv_tree_item*> m_items;
    // Guarded, so a button deleted under a running walk is passed over like a null entry.
    QList<QPointer<QWidget>> m_widgets;
    int m_tint = 0;
    int m_position = 0;
    QPointer<QTimer> m_timer;
    QList<QColor> m_tints;
    QList<QString> m_sheets;
    int m_mode = 0;

public slots:
    void timer_slot();

private:
    void paint_entry(int position, int tint);
};
