#pragma once
// A screen of its own for a test that drives the real program by its keys: the program is
// started on Qt's VNC platform (its windows drawn for a VNC viewer on a port of the
// test's), and the test connects as the viewer and presses keys on it as a user would.
// The platform speaks the protocol's version 3.3 without a password.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <initializer_list>

class VncScreen {
public:
    // A port no one listens on now, for the program's screen.
    VncScreen() {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost)) m_port = probe.serverPort();
    }

    // The program's platform: its screen served on the port.
    void addTo(QProcessEnvironment& env) const {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=1600x1200:port=%1").arg(m_port));
    }

    // Connects as the viewer once the program serves its screen; false when it does not
    // within `ms` or speaks otherwise.
    bool connect(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.state() != QAbstractSocket::ConnectedState && clock.elapsed() < ms) {
            m_socket.abort();
            m_socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (!m_socket.waitForConnected(1000)) QThread::msleep(100);
        }
        const QByteArray version = read(12, ms);
        if (version != "RFB 003.003\n") return false;
        m_socket.write(version);
        // Security: none (1), then the viewer shares the screen.
        if (qFromBigEndian<quint32>(read(4, ms).constData()) != 1) return false;
        m_socket.write(QByteArray(1, '\1'));
        const QByteArray init = read(24, ms);
        if (init.size() != 24) return false;
        read(int(qFromBigEndian<quint32>(init.constData() + 20)), ms);  // the desktop's name
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }

    // Presses `key` (an X key symbol) with the modifiers held, and lets them go.
    void press(quint32 key, std::initializer_list<quint32> modifiers) {
        for (quint32 m : modifiers) send(m, true);
        send(key, true);
        send(key, false);
        for (quint32 m : modifiers) send(m, false);
        m_socket.waitForBytesWritten(5000);
    }
    static constexpr quint32 kControl = 0xffe3;  // XK_Control_L
    static constexpr quint32 kShift = 0xffe1;    // XK_Shift_L

private:
    QByteArray read(int size, int ms) {
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (out.size() < size && m_socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < ms) {
            if (m_socket.bytesAvailable() == 0) m_socket.waitForReadyRead(100);
            out += m_socket.read(size - out.size());
        }
        return out;
    }
    void send(quint32 key, bool down) {
        char event[8] = {4, char(down ? 1 : 0), 0, 0};  // KeyEvent
        qToBigEndian(key, event + 4);
        m_socket.write(event, sizeof event);
    }

    quint16 m_port = 0;
    QTcpSocket m_socket;
};
