// The build tree is laid out as an installation: programs in bin/, data files in Resources/.
#include <QFileInfo>
#include <QtTest>

class test_frame : public QObject
{
    Q_OBJECT

private slots:
    void lays_out_programs_beside_resources_data()
    {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo::exists(QStringLiteral(ZV_BINARY_DIR "/") + path), qPrintable(path));
    }
    void lays_out_programs_beside_resources_data_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("client") << "bin/zv4editor";
        QTest::newRow("build program") << "bin/zv4build";
        QTest::newRow("specification") << "Resources/specification.txt";
    }
};

QTEST_GUILESS_MAIN(test_frame)
#include "test_frame.moc"
