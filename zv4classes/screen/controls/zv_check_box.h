// A check box that knows an identifier: a drag target row, or a category tick of the options panel.
#ifndef ZV_CHECK_BOX_H
#define ZV_CHECK_BOX_H

#include <QCheckBox>

class zv_check_box : public QCheckBox
{
    Q_OBJECT

public:
    zv_check_box(QString text, QWidget* parent, QString id, Qt::CheckState state);

    QString id() const { return m_id; }
    // A drag target row takes the identifier of the record it shows.
    void set_id(const QString& id) { m_id = id; }

signals:
    void state_value_changed(QString id, int state);
    void mouse_press(QString id);

public slots:
    void state_changed(int state);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QString m_id;
};

#endif // ZV_CHECK_BOX_H
