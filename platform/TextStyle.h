#pragma once
// Plain descriptions of styled text: shadows and paragraph styles, with the
// alignment and line-break numbering stored files and callers use (the Cocoa
// numbering). Drawing code turns them into painter calls; KeyedArchive stores them.
#include <QColor>
#include <QSizeF>

enum class TextAlignment : unsigned { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };

enum class LineBreakMode : unsigned {
    WordWrapping = 0,
    CharWrapping = 1,
    Clipping = 2,
    TruncatingHead = 3,
    TruncatingTail = 4,
    TruncatingMiddle = 5,
};

// A drop shadow. The offset is in the coordinates of the callers (y grows upwards,
// so (0, -1) puts the shadow one point below the text).
struct Shadow {
    QColor color = QColor(0, 0, 0, 85);  // one third black, the platform's default shadow colour
    QSizeF offset;
    double blurRadius = 0.0;
    bool operator==(const Shadow&) const = default;
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    double lineSpacing = 0.0;
    double paragraphSpacing = 0.0;
    double paragraphSpacingBefore = 0.0;
    double headIndent = 0.0;
    double firstLineHeadIndent = 0.0;
    double tailIndent = 0.0;
    double lineHeightMultiple = 0.0;
    double minimumLineHeight = 0.0;
    double maximumLineHeight = 0.0;
    bool operator==(const ParagraphStyle&) const = default;
};
