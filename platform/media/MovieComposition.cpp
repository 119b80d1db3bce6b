#include "platform/media/MovieComposition.h"

#include <algorithm>

namespace {

// Seconds of a time value with nine decimals, computed in integers so a value at any
// scale is written exactly as far as nine decimals reach (no double rounding).
QString secondsText(int64_t value, int32_t scale) {
    const bool negative = value < 0;
    const __int128 v = negative ? -static_cast<__int128>(value) : static_cast<__int128>(value);
    const __int128 whole = v / scale;
    const __int128 rest = v % scale;
    const __int128 nanos = (rest * 1000000000 + scale / 2) / scale;
    __int128 w = whole, n = nanos;
    if (n >= 1000000000) {
        w += 1;
        n -= 1000000000;
    }
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString(), QString::number(static_cast<long long>(w)),
             QStringLiteral("%1").arg(static_cast<long long>(n), 9, 10, QLatin1Char('0')));
}

}  // namespace

MovieComposition::MovieComposition(const QString& sourcePath, int32_t timeScale, const std::vector<CompositionSpan>& spans)
    : m_source(sourcePath), m_scale(timeScale > 0 ? timeScale : 600) {
    for (const CompositionSpan& s : spans) {
        if (s.start < 0 || s.end <= s.start) continue;
        m_offsets.push_back(m_duration);
        m_spans.push_back(s);
        m_duration += s.length();
    }
}

int64_t MovieComposition::spanOffset(size_t index) const { return index < m_offsets.size() ? m_offsets[index] : m_duration; }

MovieComposition::Position MovieComposition::sourcePosition(int64_t editTime) const {
    if (m_spans.empty() || editTime < 0 || editTime > m_duration) return {};
    if (editTime == m_duration) return {int(m_spans.size()) - 1, m_spans.back().end};
    auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), editTime);
    const size_t i = size_t(it - m_offsets.begin()) - 1;
    return {int(i), m_spans[i].start + (editTime - m_offsets[i])};
}

int64_t MovieComposition::editTime(int span, int64_t sourceTime) const {
    if (span < 0 || size_t(span) >= m_spans.size()) return -1;
    const CompositionSpan& s = m_spans[size_t(span)];
    if (sourceTime < s.start || sourceTime >= s.end) return -1;
    return m_offsets[size_t(span)] + (sourceTime - s.start);
}

std::vector<int64_t> MovieComposition::mappedFrameTimes(const std::vector<int64_t>& sourceFrameTimes) const {
    std::vector<int64_t> out;
    for (size_t i = 0; i < m_spans.size(); ++i) {
        const CompositionSpan& s = m_spans[i];
        // The span opens with the first frame that begins inside it: the player leaves out
        // a frame that began before the span's start (a start set inside a frame), as it
        // does the frame at its end. Only a span inside one frame opens with the frame on
        // screen at its start.
        auto first = std::lower_bound(sourceFrameTimes.begin(), sourceFrameTimes.end(), s.start);
        if ((first == sourceFrameTimes.end() || *first >= s.end) && first != sourceFrameTimes.begin()) --first;
        bool opening = true;
        for (auto it = first; it != sourceFrameTimes.end() && *it < s.end; ++it) {
            const int64_t t = opening ? m_offsets[i] : m_offsets[i] + (*it - s.start);
            opening = false;
            if (!out.empty() && t <= out.back()) continue;
            out.push_back(t);
        }
    }
    return out;
}

QString MovieComposition::toMpvEdl() const {
    QString text = QStringLiteral("edl://");
    const QByteArray path = m_source.toUtf8();
    for (size_t i = 0; i < m_spans.size(); ++i) {
        if (i) text += QLatin1Char(';');
        // mpv counts the length prefix in bytes of the UTF-8 path.
        text += QStringLiteral("%%1%%2,%3,%4")
                    .arg(QString::number(path.size()), m_source, secondsText(m_spans[i].start, m_scale),
                         secondsText(m_spans[i].length(), m_scale));
    }
    return text;
}
