// The stand-in station program: zv_station [--address 127.0.0.1] [--port 0] [--db-name NAME] [--no-fixtures]
// Prints "listening <port>" once it accepts connections; see README.md for the control channel.
#include "station_control.h"
#include "station_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The cipher reads its table from "../Resources/", as the client's programs do.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    QCommandLineParser parser;
    parser.addOption({"address", "Loopback address to listen on.", "address", "127.0.0.1"});
    parser.addOption({"port", "Port to listen on; 0 chooses a free one.", "port", "0"});
    parser.addOption({"db-name", "Name of the station database.", "name", "zv_station_db"});
    parser.addOption({"no-fixtures", "Start with empty tables."});
    parser.process(app);

    const QHostAddress address(parser.value("address"));
    if (!address.isLoopback()) {
        station_control::write_line("error the station listens on loopback addresses only");
        return 2;
    }
    station_server server(parser.value("db-name"), !parser.isSet("no-fixtures"));
    if (!server.cipher_ready()) {
        station_control::write_line("error the cipher could not be initialised");
        return 3;
    }
    if (!server.listen(address, quint16(parser.value("port").toUInt()))) {
        station_control::write_line("error cannot listen on " + parser.value("address").toUtf8() + " port " +
                                    parser.value("port").toUtf8());
        return 4;
    }
    station_control control(&server);
    station_control::write_line("listening " + QByteArray::number(server.port()));
    return app.exec();
}
