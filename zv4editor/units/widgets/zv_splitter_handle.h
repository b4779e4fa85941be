// A splitter handle drawn as a plain grip, or, once named, as a heading bar over the panel below it
// (in stacked splitters). Owned by its zv_splitter.
#pragma once

#include <QColor>
#include <QSplitterHandle>
#include <QString>

class zv_splitter_handle : public QSplitterHandle
{
    Q_OBJECT

public:
    zv_splitter_handle(Qt::Orientation orientation, QSplitter* parent);

    void set_name(QString name);
    // colour: six hexadecimal digits without "#"; shows from the next paint on.
    void set_colour_and_name(QString name, QString colour);

    QSize sizeHint() const override;

    bool m_named = false;
    QString m_name;
    QColor m_colour = QColor(0xe8, 0xe8, 0xe8);
    int m_extra_size = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
};
