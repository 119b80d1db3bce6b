/*
 * Escapes, joins and splits notification lines, and buffers incoming bytes until whole lines can
 * be decoded.
 */
#include "platform/HelperChannel.h"

namespace {
// Works on the UTF-8 bytes; the bytes of multibyte characters are never ASCII, so only the four
// escaped characters change. Example: name "a<tab>b" with an empty object encodes as a\tb, a tab,
// then a newline.
QByteArray escape(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::optional<QString> unescape(const QByteArray& b) {
    QByteArray out;
    out.reserve(b.size());
    for (qsizetype i = 0; i < b.size(); ++i) {
        char c = b[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A lone trailing backslash or an unknown escape makes the whole line malformed.
        if (++i >= b.size()) return std::nullopt;
        switch (b[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return QString::fromUtf8(out);
}
}

QByteArray HelperChannel::encode(const QString& name, const QString& object) {
    return escape(name) + '\t' + escape(object) + '\n';
}

std::optional<HelperChannel::Message> HelperChannel::decode(const QByteArray& raw) {
    QByteArray line = raw;
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    // Escaping leaves no raw tab in either part, so the first tab is the separator; a tab at 0
    // (empty name) or no tab at all is rejected.
    const qsizetype tab = line.indexOf('\t');
    if (tab <= 0) return std::nullopt;
    auto name = unescape(line.left(tab));
    auto object = unescape(line.mid(tab + 1));
    if (!name || !object || name->isEmpty()) return std::nullopt;
    return Message{*name, *object};
}

void HelperChannel::LineReader::feed(const QByteArray& bytes) { m_buffer += bytes; }

bool HelperChannel::LineReader::hasMessage() const {
    // Malformed lines are skipped by takeMessage; report only when a good one waits.
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n', start);
        if (nl < 0) return false;
        if (decode(m_buffer.mid(start, nl - start))) return true;
        start = nl + 1;
    }
}

HelperChannel::Message HelperChannel::LineReader::takeMessage() {
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n');
        // Returns an empty Message when no good line waits, after dropping any malformed whole
        // lines; a partial last line stays buffered.
        if (nl < 0) return Message{};
        const QByteArray line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        if (auto m = decode(line)) return *m;
    }
}
