// The property-list reader on any bytes: it never crashes, and what it reads
// survives a write and a second read unchanged (the writer's text is then stable).
#include "fuzz/FuzzSupport.h"
#include "platform/Plist.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {
// Equal as the file keeps them: reals that are both NaN are equal, and dates count
// in the whole seconds the text form holds.
bool sameAsWritten(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Value::Type::Real:
        return (std::isnan(a.toDouble()) && std::isnan(b.toDouble())) || a.toDouble() == b.toDouble();
    case Value::Type::Date: {
        const qint64 epoch2001 = 978307200000;
        return (a.toDate().toMSecsSinceEpoch() - epoch2001) / 1000 == (b.toDate().toMSecsSinceEpoch() - epoch2001) / 1000;
    }
    case Value::Type::Array: {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameAsWritten(a.at(i), b.at(i))) return false;
        return true;
    }
    case Value::Type::Dict: {
        if (a.keys() != b.keys()) return false;
        for (const QString& k : a.keys())
            if (!sameAsWritten(a.value(k), b.value(k))) return false;
        return true;
    }
    default: return a == b;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Plist::ReadResult first = Plist::parse(bytes);
    FUZZ_CHECK(first.ok() != first.value.isNull(), "a value exactly when there is no error");
    if (!first.ok()) return 0;
    const QByteArray written = Plist::toXml(first.value);
    const Plist::ReadResult second = Plist::parse(written);
    FUZZ_CHECK(second.ok(), "what was written reads back");
    FUZZ_CHECK(sameAsWritten(first.value, second.value), "what was written reads back as what was read");
    FUZZ_CHECK(Plist::toXml(second.value) == written, "a second write gives the same text");
    return 0;
}
