/*
 * Parses a template text once into literal pieces and a placeholder signature, and later fills it
 * by joining those pieces with the arguments. The style sheet loader adds one more check: the
 * file's placeholders must match the expected signature. A template that fails to parse is never
 * built, so fill only has to compare the count and types of its arguments.
 */
#include "trailer/TrailerPageFormat.h"

#include "platform/SafeFile.h"

#include <QCoreApplication>

std::optional<TrailerPageFormat> TrailerPageFormat::parse(const QString& text, QString* error) {
    TrailerPageFormat f;
    QString piece;
    // Each '%' also consumes the character after it, through the ++i at the loop's end; for
    // example "a%d b%%" gives the pieces "a" and " b%" with the signature "d".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%')) {
            piece += c;
            continue;
        }
        // A '%' as the very last character sees a null next character and falls through to the
        // refusal.
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (next == QLatin1Char('%')) {
            piece += QLatin1Char('%');
        } else if (next == QLatin1Char('d') || next == QLatin1Char('@')) {
            f.m_pieces.push_back(piece);
            piece.clear();
            f.m_signature += next;
        } else {
            if (error) {
                // The line number helps whoever edits the template.
                const int line = int(text.left(i).count(QLatin1Char('\n'))) + 1;
                *error = QStringLiteral("line %1: a percent sign must be written %%, or start %d or %@").arg(line);
            }
            return std::nullopt;
        }
        ++i;
    }
    f.m_pieces.push_back(piece);
    return f;
}

// Q_ASSERT stops only debug builds; a release build falls back to the default template, which has
// no pieces, so its fill always answers empty text.
TrailerPageFormat TrailerPageFormat::literal(const char* text) {
    std::optional<TrailerPageFormat> f = parse(QString::fromUtf8(text));
    Q_ASSERT(f);
    return f ? *f : TrailerPageFormat();
}

QString TrailerPageFormat::fill(const std::vector<Arg>& args) const {
    // Arguments are checked one by one while filling: a count mismatch, or a type mismatch at any
    // position, abandons the text built so far.
    if (m_pieces.empty() || args.size() != size_t(m_signature.size())) return QString();
    QString out = m_pieces.front();
    for (size_t i = 0; i < args.size(); ++i) {
        const bool wantsInt = m_signature.at(qsizetype(i)) == QLatin1Char('d');
        if (wantsInt != std::holds_alternative<long long>(args[i])) return QString();
        out += wantsInt ? QString::number(std::get<long long>(args[i])) : std::get<QString>(args[i]);
        out += m_pieces[i + 1];
    }
    return out;
}

std::optional<TrailerPageFormat> TrailerStyleSheet::load(const QString& path, QString* error) {
    const SafeFile::ReadResult file = SafeFile::read(path, SafeFile::kTextLimit);
    if (!file.ok()) {
        if (error) *error = QStringLiteral("the style sheet template %1 cannot be read").arg(path);
        return std::nullopt;
    }
    std::optional<TrailerPageFormat> f = TrailerPageFormat::parse(QString::fromUtf8(file.bytes), error);
    if (!f) return std::nullopt;
    if (f->signature() != kSignature) {
        if (error)
            *error = QStringLiteral("the style sheet template has the placeholders \"%1\" where \"%2\" are expected")
                         .arg(f->signature(), kSignature);
        return std::nullopt;
    }
    return f;
}
