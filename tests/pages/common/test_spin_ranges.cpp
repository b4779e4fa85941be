// Every spin box of every page, as the view builds them from the installation's specification: a
// value inside its range can be typed and is kept (a field record without limits gives 0 to 0).
#include "../../shell/shell_fixture.h"
#include "zv_dock.h"
#include "zv_password_store.h"
#include "zv_string.h"

#include <QSpinBox>
#include <QtTest>

class test_spin_ranges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { zv_password_store::set_available(false); }

    void every_spin_box_takes_a_value_typed_in_its_range()
    {
        shell_fixture fixture;
        zv_string specification;
        specification.load_file(fixture.resources() + QStringLiteral("specification.txt"));
        zv_dock view(QStringLiteral("View"), nullptr, specification.m_text, {}, QString(), QString());
        int walked = 0;
        for (const s_view_pair& pair : view.m_page_list) {
            QWidget* page = view.page(pair.page);
            QVERIFY2(page, qPrintable(pair.page));
            for (QSpinBox* spin : page->findChildren<QSpinBox*>()) {
                const QString where = pair.page + QLatin1Char('/') + spin->objectName();
                QVERIFY2(spin->maximum() > spin->minimum(), qPrintable(where));
                // 25 (a usual extra time) when the range holds it, else a value just above the minimum.
                const int wanted = spin->minimum() <= 25 && spin->maximum() >= 25 ? 25 : spin->minimum() + 1;
                // Locks are not what this walks: the box and the panels around it are opened.
                for (QWidget* widget = spin; widget && widget != page->parentWidget();
                     widget = widget->parentWidget())
                    widget->setEnabled(true);
                spin->setValue(spin->minimum());
                spin->selectAll();
                QTest::keyClicks(spin, QString::number(wanted));
                QVERIFY2(spin->value() == wanted,
                         qPrintable(where + QStringLiteral(" holds ") + QString::number(spin->value())));
                ++walked;
            }
        }
        QVERIFY(walked > 0);
    }
};

QTEST_MAIN(test_spin_ranges)
#include "test_spin_ranges.moc"
