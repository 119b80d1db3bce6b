#pragma once
// The line format of the notifications that pass between the main program and the
// conversion program over the conversion program's standard streams. One
// notification per line: its name, a tab, and its object (a string, possibly
// empty), with backslash, tab, carriage return and newline escaped as \\ \t \r \n.
// Lines that do not parse are ignored by the reader.
#include <QByteArray>
#include <QString>

#include <optional>

namespace HelperChannel {

struct Message {
    QString name;
    QString object;
    bool operator==(const Message& o) const { return name == o.name && object == o.object; }
};

// The encoded line, including its terminating newline.
QByteArray encode(const QString& name, const QString& object = QString());
// Decodes one line (with or without its newline); nothing for a malformed line.
std::optional<Message> decode(const QByteArray& line);

// Collects bytes as they arrive and hands out whole messages.
class LineReader {
public:
    void feed(const QByteArray& bytes);
    bool hasMessage() const;
    Message takeMessage();

private:
    QByteArray m_buffer;
};

}  // namespace HelperChannel
