#include <QtTest>
class test_field_item : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(test_field_item)
#include "test_field_item.moc"
