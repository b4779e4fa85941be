// The mark box of one answer row: shows hundredths as marks and reports each change with its row index
// or, for a drag target, the target's identifier.
#ifndef ZV_DOUBLE_SPIN_H
#define ZV_DOUBLE_SPIN_H

#include <QDoubleSpinBox>

class zv_double_spin : public QDoubleSpinBox
{
    Q_OBJECT

public:
    zv_double_spin(QWidget* parent, int index, QString id, QString text);

    QString id() const { return m_id; }
    // A drag target row takes the identifier of the record it shows.
    void set_id(const QString& id) { m_id = id; }
    int index() const { return m_index; }

signals:
    void mark_value_changed(int index, double mark);
    void mark_value_changed(QString id, double mark);
    void mouse_press(QString id);

public slots:
    void value_changed(double value);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QString m_id;
    int m_index;
};

#endif // ZV_DOUBLE_SPIN_H
