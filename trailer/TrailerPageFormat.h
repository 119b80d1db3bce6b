#pragma once
// A small template filler for the page's markup and style sheet: "%d" takes an
// integer, "%@" a text, "%%" writes one percent sign. Unlike printf it never reads
// past its arguments: a template is checked once when it is parsed (unknown or
// dangling placeholders refuse it), and filling substitutes every argument in one
// pass, so a text holding "%@" or "%1" is written as it stands.
#include <QString>

#include <optional>
#include <variant>
#include <vector>

class TrailerPageFormat {
public:
    using Arg = std::variant<long long, QString>;

    // The template, or nothing (with the reason in `error`) when it holds a "%" not
    // followed by "d", "@" or "%".
    static std::optional<TrailerPageFormat> parse(const QString& text, QString* error = nullptr);
    // A template known to be sound (the program's own literals); an unsound one is a
    // programming error and yields an empty template.
    static TrailerPageFormat literal(const char* text);

    // The placeholders in order: 'd' for an integer, '@' for a text.
    const QString& signature() const { return m_signature; }
    // The filled text; empty when the arguments do not match the signature.
    QString fill(const std::vector<Arg>& args) const;

private:
    std::vector<QString> m_pieces;  // literal text around the placeholders: size = signature + 1
    QString m_signature;
};

// The page's style sheet template: a text with exactly 17 placeholders, in order
// integer, 11 texts, integer, text, integer, 2 texts.
namespace TrailerStyleSheet {
inline const QString kSignature = QStringLiteral("d@@@@@@@@@@@d@d@@");
// The template read from `path`, or nothing with the reason in `error` when the file
// cannot be read or its placeholders differ from kSignature.
std::optional<TrailerPageFormat> load(const QString& path, QString* error = nullptr);
}
